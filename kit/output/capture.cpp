#include "kit/output/capture.h"

#include <array>
#include <string>

#include "kit/core/runtime_error.h"
#include "kit/output/screen_save.h"
#include "platform/dos/dos_file.h"
#include "platform/pc/text_video.h"
#include "platform/pc/video_bios.h"
#include "text/text_helpers.h"

namespace kit {

namespace {

constexpr std::size_t kColumns = pc::TextVideo::kColumns;
// Each cell is two bytes, character then attribute, so a row takes 160.
constexpr std::size_t kRowBytes = kColumns * 2;

text::Str Node(const DoorRun& run) {
  return text::LongToStr(run.info.Node(), 0);
}

text::Str CaptureName(const DoorRun& run) {
  return run.config.CaptureDir() + "\\KORCAP." + Node(run);
}

text::Str LogName(const DoorRun& run) {
  return run.config.CaptureDir() + "\\LOG" + Node(run) + ".TXT";
}

// Appends to the file when it exists, else creates it.
int OpenForAppending(DoorRun& run, dos::TextFile& file, const text::Str& path) {
  if (dos::FileExists(run.dos, path.view())) return file.Append(run.dos, path.view());
  return file.Create(run.dos, path.view());
}

void OpenCapture(DoorRun& run) {
  text::Str path = CaptureName(run);
  int error = OpenForAppending(run, run.CaptureFile, path);
  if (error != dos::kOk) RunTimeError(run, error, path.view());
}

}  // namespace

void OpenCaptureFile(DoorRun& run) {
  if (!run.info.CaptureOn()) return;
  run.dos.file_mode = dos::kFileModeDenyNone;
  OpenCapture(run);
}

void CloseCaptureFile(DoorRun& run) {
  if (!run.CaptureFile.is_open()) return;
  std::string path = run.CaptureFile.dos_path();
  int error = run.CaptureFile.Close();  // the last lines reach the disk here
  if (error != dos::kOk) RunTimeError(run, error, path);
}

void ReleaseCapture(DoorRun& run) {
  if (run.info.CaptureOn()) run.CaptureFile.Close();
}

void CaptureLine(DoorRun& run) {
  if (!run.info.CaptureOn()) return;
  int row = pc::VideoBios(run.machine.video).GetCursorPosition().row + 1;
  if (row < 2) return;
  std::span<std::uint8_t> memory = TextVideoMemory(run);
  std::size_t offset = static_cast<std::size_t>(row - 2) * kRowBytes;
  std::array<char, kColumns> line{};
  for (std::size_t i = 0; i < kColumns; ++i) {
    std::size_t at = offset + 2 * i;  // the character byte of each cell, colours dropped
    line[i] = at < memory.size() ? static_cast<char>(memory[at]) : 0;
  }
  int error = run.CaptureFile.WriteLine(std::string_view(line.data(), line.size()));
  if (error != dos::kOk) RunTimeError(run, error, run.CaptureFile.dos_path());
}

void ToggleCapture(DoorRun& run) {
  bool on = !run.info.CaptureOn();
  run.info.SetBool(DoorInfo::kCaptureOn, on);
  if (on)
    OpenCapture(run);
  else
    CloseCaptureFile(run);
}

void WriteLog(DoorRun& run, const text::Str& s) {
  if (run.info.LocalOnly()) return;
  dos::TextFile log;
  if (OpenForAppending(run, log, LogName(run)) != dos::kOk) return;
  // One line, written whole or not at all; its failure is ignored as every log error is.
  std::string line(text::TimeStr(run.machine.Now()).view());
  line += "  ";
  line += s.view();
  log.WriteLine(line);
  log.Close();
}

}  // namespace kit
