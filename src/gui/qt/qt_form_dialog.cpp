/*
 * Builds a modal dialog from a Form with one labelled editor per field, in field order, and writes
 * the editors' texts back into the fields only when the operator presses OK. MakeEditor picks a
 * widget by the field's kind and pairs it with a function that reads it back, so Edit reads every
 * field the same way by index.
 */
#include "gui/qt/qt_form_dialog.h"

#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <functional>
#include <vector>

#include "gui/qt/qt_text.h"

namespace kelvatrix {
namespace {

// A field's widget and how to read what it holds.
struct Editor {
  QWidget* widget;
  std::function<std::string()> value;
};

Editor MakeEditor(const FormField& field, QWidget* parent) {
  switch (field.kind) {
    case FormField::Kind::Choice: {
      auto* box = new QComboBox(parent);
      for (const std::string& choice : field.choices) box->addItem(Q(choice));
      // A value missing from the choices leaves the box on its first item.
      box->setCurrentText(Q(field.value));
      return {box, [box] { return box->currentText().toStdString(); }};
    }
    case FormField::Kind::Asset: {
      auto* box = new QComboBox(parent);
      box->setEditable(true);
      box->setInsertPolicy(QComboBox::NoInsert);
      for (const std::string& choice : field.choices) box->addItem(Q(choice));
      // With no item selected, the field's own text shows even when no choice matches it; NoInsert
      // keeps typed text out of the list.
      box->setCurrentIndex(-1);
      box->setEditText(Q(field.value));
      // Typing any part of a tag or a description offers the assets that hold it.
      box->completer()->setFilterMode(Qt::MatchContains);
      box->completer()->setCaseSensitivity(Qt::CaseInsensitive);
      box->completer()->setCompletionMode(QCompleter::PopupCompletion);
      box->setMinimumWidth(260);
      return {box, [box] { return box->currentText().toStdString(); }};
    }
    case FormField::Kind::Notes: {
      auto* edit = new QPlainTextEdit(Q(field.value), parent);
      edit->setTabChangesFocus(true);
      // Four text lines high plus 10 pixels.
      edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 4 + 10);
      return {edit, [edit] { return edit->toPlainText().toStdString(); }};
    }
    case FormField::Kind::Number:
    case FormField::Kind::Text:
      break;
  }
  auto* edit = new QLineEdit(Q(field.value), parent);
  // Wide enough for what it holds (a profile's table is a long line), within reason.
  const int wanted = edit->fontMetrics().horizontalAdvance(edit->text()) + 24;
  // Text 100 pixels wide wants 124 and gets 200; text 700 pixels wide wants 724 and is held at
  // 640.
  edit->setMinimumWidth(std::clamp(wanted, 200, 640));
  return {edit, [edit] { return edit->text().toStdString(); }};
}

}  // namespace

bool QtFormDialogs::Edit(Form& form) {
  QDialog dialog(owner_);
  dialog.setObjectName(QStringLiteral("FormDialog"));
  dialog.setWindowTitle(Q(form.caption));
  auto* layout = new QFormLayout(&dialog);
  std::vector<Editor> editors;
  for (const FormField& field : form.fields) {
    editors.push_back(MakeEditor(field, &dialog));
    // The label also names the widget, so it can be found by that name.
    editors.back().widget->setObjectName(Q(field.label));
    layout->addRow(Q(field.label) + QLatin1Char(':'), editors.back().widget);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addRow(buttons);
  // In the field a refusal was about, else the first.
  if (!editors.empty()) {
    QWidget* start = editors.front().widget;
    for (std::size_t i = 0; i < editors.size(); ++i) {
      // With no break, the last field whose label matches takes the focus; no match keeps the
      // first.
      if (form.fields[i].label == form.focus) start = editors[i].widget;
    }
    start->setFocus();
  }

  const bool ok = dialog.exec() == QDialog::Accepted;
  if (ok) {
    // Editors were made in field order, so index i reads back field i.
    for (std::size_t i = 0; i < editors.size(); ++i) form.fields[i].value = editors[i].value();
  }
  return ok;
}

}  // namespace kelvatrix
