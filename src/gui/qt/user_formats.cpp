/*
 * Reads the default QLocale for its group separator and decimal point, and writes the current
 * local time in its short form.
 */
#include "gui/qt/user_formats.h"

#include <QDateTime>
#include <QLocale>

namespace kelvatrix {

NumberFormat UserNumberFormat() {
  const QLocale locale;
  return {locale.groupSeparator().toStdString(), locale.decimalPoint().toStdString()};
}

std::string UserNowText() { return QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat).toStdString(); }

}  // namespace kelvatrix
