// A local date and time with hundredths, as the door's clock gives it and its texts show it.
#pragma once

namespace text {

struct DateTime {
  int year = 1980;  // four digits
  int month = 1;    // 1..12
  int day = 1;      // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

}  // namespace text
