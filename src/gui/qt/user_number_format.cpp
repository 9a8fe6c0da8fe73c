/*
 * Reads the default QLocale's group separator and decimal point into a NumberFormat.
 */
#include "gui/qt/user_number_format.h"

#include <QLocale>

namespace kelvatrix {

NumberFormat UserNumberFormat() {
  const QLocale locale;
  return {locale.groupSeparator().toStdString(), locale.decimalPoint().toStdString()};
}

}  // namespace kelvatrix
