/*
 * Keeps the whole text apart from the shown one and cuts it again to the label's width on each new
 * text and each resize.
 */
#include "gui/qt/elided_label.h"

#include <QResizeEvent>

namespace kelvatrix {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
  // An ignored width lets layouts shrink the label below its text.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::SetWholeText(const QString& text) {
  whole_ = text;
  setToolTip(text);
  Elide();
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Elide();
}

void ElidedLabel::Elide() { setText(fontMetrics().elidedText(whole_, Qt::ElideRight, width())); }

}  // namespace kelvatrix
