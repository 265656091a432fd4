// A filter between the door's bytes and the wire: the telnet protocol, or the UTF-8
// translation. Input is pushed in chunks as it arrives; a sequence split across two
// chunks resumes where it stopped.
#pragma once

#include <string>
#include <string_view>

#include "platform/pc/host_line.h"

namespace host {

class LineFilter {
 public:
  virtual ~LineFilter() = default;
  // Bytes from the wire. What the door is to receive is appended to `to_door`; answers
  // for the far end (protocol replies) to `to_wire`.
  virtual void FromWire(std::string_view in, std::string& to_door, std::string& to_wire) = 0;
  // Bytes from the door toward the wire, appended to `out`.
  virtual void ToWire(std::string_view in, std::string& out) = 0;
  // What the filter sends once when the line opens.
  virtual void Greeting(std::string&) {}
  // While the wire has not taken what was sent before, a filter that answers the far end
  // holds its answers (bounded) instead of adding to `to_wire`; TakeReplies gives them up
  // once the wire has room again.
  virtual void HoldReplies(bool) {}
  virtual void TakeReplies(std::string&) {}
  // The far end's window size, where the protocol has a way to ask (HostLine's calls of
  // the same names); the request's bytes are appended to `to_wire`.
  virtual void AskWindowSize(std::string&) {}
  virtual pc::LineWindow Window() const { return {}; }
  // Whether the door's bytes leave this filter as UTF-8.
  virtual bool TranslatesUtf8() const { return false; }
};

}  // namespace host
