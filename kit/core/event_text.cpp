/*
 * Builds the status bar's text for the next event from its action byte. The low four bits choose
 * the wording, and the flag bits choose two fixed-width columns after it.
 */
#include "kit/core/event_text.h"

#include "text/text_helpers.h"

namespace kit {
namespace {

text::Str CodeText(const EventRecord& e) {
  const text::Str& arg = e.argument;
  switch (e.action & kEventCodeMask) {
    case kEventNone:
      return " No Event ";
    case kEventReset:
      return " BBS Reset ";
    case kEventExit:
      return " Exit BBS ";
    case kEventOnlineDoor:
      return " Online Door " + arg + " ";
    case kEventCdPlay:
      return " Cd Start Track:" + arg + " ";
    case kEventCdStop:
      return " Cd Stop";
    case kEventTypeFile:
      return " Type " + arg + " ";
    case kEventOfflineDoor:
      return " Offline Door " + arg + " ";
    case kEventBeep:
      return " Beep " + arg + " ";
    case kEventLogoff:
      return " Forced Logoff ";
    default:
      return "";
  }
}

}  // namespace

text::Str NextEventText(DoorRun& run) {
  const EventRecord& e = run.state().NextEvent;
  // Codes 10 to 15 have no wording, so the time is dropped too and the text starts out empty.
  bool has_text = (e.action & kEventCodeMask) <= kEventLogoff;
  text::Str s = has_text ? e.time + CodeText(e) : text::Str();
  s = text::FitText(s, 36, true);
  // Off-hook wins when both hook bits are set, as Yes does over No below. Action 0x93 is code 3
  // with 0x80 and 0x10: an online door, "Offhook", " No   ".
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
