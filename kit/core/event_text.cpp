/*
 * Builds the status bar's line for the next event from its action byte: the low four bits pick a
 * text that follows the time, then the flags add a 7-character hook column and a 6-character
 * status column.
 */
#include "kit/core/event_text.h"

#include "text/text_helpers.h"

namespace kit {
namespace {

text::Str CodeText(const EventRecord& e) {
  const text::Str& arg = e.argument;
  switch (e.action & kEventCodeMask) {
    case 0:
      return " No Event ";
    case 1:
      return " BBS Reset ";
    case 2:
      return " Exit BBS ";
    case 3:
      return " Online Door " + arg + " ";
    case 4:
      return " Cd Start Track:" + arg + " ";
    case 5:
      return " Cd Stop";
    case 6:
      return " Type " + arg + " ";
    case 7:
      return " Offline Door " + arg + " ";
    case 8:
      return " Beep " + arg + " ";
    case 9:
      return " Forced Logoff ";
    default:
      return "";
  }
}

}  // namespace

text::Str NextEventText(DoorRun& run) {
  const EventRecord& e = run.state().NextEvent;
  // Codes 10 to 15 have no text, so the time is dropped with them.
  bool has_text = (e.action & kEventCodeMask) <= 9;
  text::Str s = has_text ? e.time + CodeText(e) : text::Str();
  s = text::FitText(s, 36, true);
  // Off hook wins when both hook bits are set. 0xA3 gives code 3, "Offhook" and " Yes  ".
  if (e.action & kEventOffHook) {
    s += "Offhook";
  } else if (e.action & kEventOnHook) {
    s += "Onhook ";
  } else {
    s += "  -    ";
  }
  s += " ";
  if (e.action & kEventStatusYes) {
    s += " Yes  ";
  } else if (e.action & kEventStatusNo) {
    s += " No   ";
  } else {
    s += " Both ";
  }
  return s;
}

}  // namespace kit
