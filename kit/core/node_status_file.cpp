#include "kit/core/node_status_file.h"

#include "kit/core/node_status.h"
#include "platform/dos/replace_file.h"
#include "text/text_helpers.h"

namespace kit {

void WriteNodeStatus(DoorRun& run, std::uint8_t status, const text::Str& s) {
  using N = NodeStatus;
  const DoorInfo& info = run.info;
  N record;
  record.SetStr(N::kUserName, info.UserName().view());
  record.SetStr(N::kUserLocation, info.UserLocation().view());
  record.SetU32(N::kPass62, info.U32(DoorInfo::kPass1114));
  record.SetI32(N::kPortSpeed, run.config.PortSpeed());
  record.SetU8(N::kWho1, info.U8(DoorInfo::kWho1));
  record.SetU8(N::kStatus, status);
  record.SetStr(N::kText, s.view());
  record.SetI32(N::kSecondsLeft, info.SecondsLeft());
  record.SetU32(N::kPass97, info.U32(DoorInfo::kPass384));
  record.SetI32(N::kConference, info.Conference());
  record.SetU8(N::kPass105, info.U8(DoorInfo::kPass1119));

  // Written whole or not at all, errors ignored: the board reads either the new status or
  // the one before, never a torn or empty file.
  const text::Str path = run.config.SystemDir() + "\\NODE." + text::IntToStr(run.NodeNumber, 0);
  dos::ReplaceFile(run.dos, path.view(), record.bytes());
}

}  // namespace kit
