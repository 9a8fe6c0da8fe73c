#pragma once
// A one-line label that cuts its text with an ellipsis where the window is too narrow for
// it, the whole text in its tooltip.

#include <QLabel>

namespace kelvatrix {

class ElidedLabel : public QLabel {
 public:
  explicit ElidedLabel(QWidget* parent = nullptr);
  void SetWholeText(const QString& text);
  const QString& WholeText() const { return whole_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Elide();
  QString whole_;
};

}  // namespace kelvatrix
