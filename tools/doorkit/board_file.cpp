/*
 * Turns a TOML description of a board into the binary record files that go with one node.
 * ReadBoardFile loads the text and ParseBoard fills a BoardDescription from it through Reader,
 * whose checks end in a BoardError naming the source, line and key. WriteBoardFiles then builds
 * each file's bytes in memory, finds its host path and replaces the files one by one. Text is
 * CP437 from the moment it is read, so lengths checked while parsing are the lengths written.
 */
#include "tools/doorkit/board_file.h"

#include <toml++/toml.h>

#include <charconv>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "kit/core/board_limits.h"
#include "kit/core/record_fields.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/replace_file.h"
#include "tools/doorkit/field_text.h"

namespace doorkit {
namespace {

// Bounds the string table's size in memory and on disk: 1000 records of 256 bytes make 256,000
// bytes.
constexpr int kMostRecords = 1000;

class Reader {
 public:
  explicit Reader(std::string source) : source_(std::move(source)) {}

  // Being noreturn, it lets callers use a checked pointer or optional straight after the test,
  // with no return of their own.
  [[noreturn]] void Fail(const toml::node& at, const std::string& key,
                         const std::string& why) const {
    std::ostringstream m;
    m << source_ << ":" << at.source().begin.line << ": " << key << ": " << why;
    throw BoardError(m.str());
  }

  // The result holds one byte per character, so callers can compare its size with a field's width.
  std::string Text(const toml::node& v, const std::string& key) const {
    const auto* s = v.as_string();
    if (!s) Fail(v, key, "expects a text");
    std::string why;
    std::optional<std::string> bytes = Utf8ToCp437(s->get(), why);
    if (!bytes) Fail(v, key, why);
    return *bytes;
  }

  // Both bounds are allowed values.
  std::int64_t Integer(const toml::node& v, const std::string& key, std::int64_t lo,
                       std::int64_t hi) const {
    const auto* i = v.as_integer();
    if (!i) Fail(v, key, "expects a whole number");
    if (i->get() < lo || i->get() > hi)
      Fail(v, key, "must lie in " + std::to_string(lo) + ".." + std::to_string(hi));
    return i->get();
  }

  // Stays in UTF-8, unlike Text, because it names a directory on the host and not something stored
  // in a record.
  std::string HostPath(const toml::node& v, const std::string& key) const {
    const auto* s = v.as_string();
    if (!s || s->get().empty()) Fail(v, key, "expects a host directory");
    return s->get();
  }

  // Settles only the type; whether the value suits the field is left to FieldAccepts in Fields. A
  // kind that finds no match in its own test falls through to the integer case, so a bool may be
  // given as true or 1, and a character as "A" or 65.
  kit::FieldValue Value(const toml::node& v, const kit::RecordField& f,
                        const std::string& key) const {
    using K = kit::FieldKind;
    if (f.kind == K::kText) {
      // The local time at which the description is read, not the time at which the files are
      // written.
      if (f.name == "enter_time" && v.is_string() && v.as_string()->get() == "now") return NowHms();
      return Text(v, key);
    }
    if (f.kind == K::kBool && v.is_boolean()) return std::int64_t{v.as_boolean()->get() ? 1 : 0};
    if (f.kind == K::kChar && v.is_string()) {
      std::string c = Text(v, key);
      // Counted after the conversion: é is two bytes in UTF-8 but the single byte 0x82 here, so it
      // passes. The cast through unsigned char then gives 130 and not a negative number.
      if (c.size() != 1) Fail(v, key, "expects a single character");
      return std::int64_t{static_cast<unsigned char>(c[0])};
    }
    if (f.kind == K::kF64 && v.is_floating_point()) return v.as_floating_point()->get();
    if (v.is_integer()) return v.as_integer()->get();
    Fail(v, key, f.kind == K::kF64 ? "expects a number" : "expects a whole number");
  }

  // Fields the section leaves out keep the value the record already had. The first bad one throws,
  // so a half-filled record never leaves ParseBoard.
  template <std::size_t N>
  void Fields(const toml::node& section, const std::string& name, kit::FieldTable table,
              kit::Record<N>& record) const {
    const toml::table* t = section.as_table();
    if (!t) Fail(section, name, "expects a table of fields");
    for (auto&& [k, v] : *t) {
      const std::string key = name + "." + std::string(k.str());
      const kit::RecordField* f = kit::FindField(table, k.str());
      if (!f) Fail(v, key, "no such field");
      const kit::FieldValue value = Value(v, *f, key);
      std::string why;
      if (!kit::FieldAccepts(*f, value, why)) Fail(v, key, why);
      kit::SetField(record, *f, value);
    }
  }

  // Needs the door record already filled, since its language is the default when the section names
  // none.
  StringTableText Strings(const toml::node& section, const kit::DoorInfo& door) const {
    const toml::table* t = section.as_table();
    if (!t) Fail(section, "strings", "expects a table of entries");
    StringTableText s;
    s.language = door.Language();
    for (auto&& [k, v] : *t) {
      const std::string_view name = k.str();
      const std::string key = "strings." + std::string(name);
      if (name == "language") {
        s.language = static_cast<int>(Integer(v, key, 0, 255));
        continue;
      }
      if (name == "records") {
        s.records = static_cast<int>(Integer(v, key, 0, kMostRecords));
        continue;
      }
      int index = 0;
      const auto r = std::from_chars(name.data(), name.data() + name.size(), index);
      // The whole key must be digits: for "12a" the conversion stops at the "a", short of the end,
      // and the key is refused.
      if (r.ec != std::errc() || r.ptr != name.data() + name.size())
        Fail(v, key, "no such key (entries are numbered 1..200)");
      if (index < 1 || index > StringTableText::kEntries)
        Fail(v, key, "entries are numbered 1..200");
      std::string entry = Text(v, key);
      // The length has to fit the one byte that StringTableImage puts before the text.
      if (entry.size() > 255)
        Fail(v, key, "holds at most 255 characters, not " + std::to_string(entry.size()));
      s.entries[index - 1] = std::move(entry);
    }
    // Done after the loop because "records" may be met later than the entries it limits. With 100
    // records, index 100 is the first one checked, which is entry 101 in the file; with 200 or
    // more there is nothing to check.
    for (int i = s.records; i < StringTableText::kEntries; ++i) {
      if (!s.entries[i].empty())
        Fail(section, "strings." + std::to_string(i + 1),
             "lies beyond the " + std::to_string(s.records) + " records written");
    }
    return s;
  }

 private:
  static std::string NowHms() {
    const std::time_t now = std::time(nullptr);
    char buf[16];
    std::strftime(buf, sizeof buf, "%H:%M:%S", std::localtime(&now));
    return buf;
  }

  std::string source_;
};

// Copies the record's N bytes as they stand, so the layout on disk is the one Record keeps in
// memory.
template <std::size_t N>
std::vector<char> Image(const kit::Record<N>& r) {
  return {reinterpret_cast<const char*>(r.bytes().data()),
          reinterpret_cast<const char*>(r.bytes().data()) + N};
}

// Whole or not at all: a door starting meanwhile reads the old file or the new one.
void WriteHostFile(const std::string& host, const std::vector<char>& bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  int error = dos::ReplaceHostFile(host, {data, bytes.size()}, nullptr);
  if (error != dos::kOk) throw BoardError("cannot write " + host + ": " + dos::ErrorMeaning(error));
}

// The host path of a file in a directory named by a record field.
std::string InDirectory(const dos::Dos& dos, const std::string& field, const text::Str& dir,
                        const std::string& name) {
  // With no directory the path would become "\KORDOOR.3", which DOS takes as the root of the
  // current drive.
  if (dir.empty()) throw BoardError(field + ": is empty, so " + name + " has no directory");
  const std::string dos_path = dir.str() + "\\" + name;
  const dos::ResolvedPath p = dos::ResolvePath(dos, dos_path);
  if (p.error != dos::kOk)
    throw BoardError(field + ": " + dir.str() + ": " + dos::ErrorMeaning(p.error));
  return p.host;
}

// Each record is a length byte followed by up to 255 characters, and the rest stays zero. Entry 3
// holding "Hi" starts at offset 512 with 2, 'H', 'i' and then 253 zeros. Records past the 200
// entries are written as zeros throughout.
std::vector<char> StringTableImage(const StringTableText& s) {
  std::vector<char> bytes(static_cast<std::size_t>(s.records) * 256, 0);
  const int filled = std::min(s.records, StringTableText::kEntries);
  for (int i = 0; i < filled; ++i) {
    const std::string& e = s.entries[i];
    char* rec = bytes.data() + static_cast<std::size_t>(i) * 256;
    rec[0] = static_cast<char>(e.size());
    std::copy(e.begin(), e.end(), rec + 1);
  }
  return bytes;
}

}  // namespace

BoardDescription ParseBoard(std::string_view toml_text, const std::string& source,
                            const std::string& base_dir) {
  toml::table doc;
  try {
    // The parser's own exception is turned into a BoardError, so callers have one type to catch
    // and see the same "source:line:" form as Reader gives.
    doc = toml::parse(toml_text, source);
  } catch (const toml::parse_error& e) {
    std::ostringstream m;
    m << source << ":" << e.source().begin.line << ": " << e.description();
    throw BoardError(m.str());
  }
  const Reader reader(source);
  BoardDescription board;
  // Stands unless the description has a board_dir of its own, which replaces it whole.
  board.board_dir = base_dir;
  // The door record first: the string table's language defaults to its language byte.
  const char* order[] = {"node", "board_dir", "config", "door", "qzdoor", "node_status"};
  for (const char* name : order) {
    const toml::node* v = doc.get(name);
    if (!v) continue;
    const std::string key = name;
    if (key == "node")
      board.node = static_cast<int>(reader.Integer(*v, key, kit::kLowestNode, kit::kHighestNode));
    else if (key == "board_dir")
      board.board_dir = reader.HostPath(*v, key);
    else if (key == "config")
      reader.Fields(*v, key, kit::BoardConfigFields(), board.config);
    else if (key == "door")
      reader.Fields(*v, key, kit::DoorInfoFields(), board.door);
    else if (key == "qzdoor")
      reader.Fields(*v, key, kit::DoorInfoFields(), board.qzdoor.emplace());
    else if (key == "node_status")
      reader.Fields(*v, key, kit::NodeStatusFields(), board.node_status.emplace());
  }
  if (const toml::node* v = doc.get("strings")) board.strings = reader.Strings(*v, board.door);
  // A misspelt section is an error rather than silently ignored. This comes last, so a fault
  // inside a known section is reported first.
  for (auto&& [k, v] : doc) {
    const std::string_view name = k.str();
    if (std::find(std::begin(order), std::end(order), name) == std::end(order) && name != "strings")
      reader.Fail(v, std::string(name), "no such key or section");
  }
  return board;
}

BoardDescription ReadBoardFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw BoardError(path + ": cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  // Made absolute first, because the parent of a bare file name is an empty path.
  std::filesystem::path dir = std::filesystem::absolute(path).parent_path();
  return ParseBoard(text.str(), path, dir.string());
}

// Returns the host paths in the order written. Each file is replaced as a unit but the set is not:
// if the third write throws, the first two already have their new contents.
std::vector<std::string> WriteBoardFiles(const BoardDescription& board, const dos::Dos& dos) {
  const std::string n = std::to_string(board.node);
  std::vector<std::pair<std::string, std::vector<char>>> files;
  // Only this file is placed by a host path; the others go through DOS directories that the config
  // record names.
  files.emplace_back((std::filesystem::path(board.board_dir) / ("CONFIG." + n)).string(),
                     Image(board.config));
  const text::Str system_dir = board.config.SystemDir();
  files.emplace_back(InDirectory(dos, "config.system_dir", system_dir, "KORDOOR." + n),
                     Image(board.door));
  if (board.qzdoor)
    files.emplace_back(InDirectory(dos, "config.system_dir", system_dir, "QZDOOR." + n),
                       Image(*board.qzdoor));
  if (board.node_status)
    files.emplace_back(InDirectory(dos, "config.system_dir", system_dir, "NODE." + n),
                       Image(*board.node_status));
  if (board.strings) {
    // For language 2 on node 3 this is "STRS2.3"; a language up to 255 keeps the base name within
    // the eight characters of a DOS name.
    const std::string name = "STRS" + std::to_string(board.strings->language) + "." + n;
    files.emplace_back(InDirectory(dos, "config.string_dir", board.config.StringDir(), name),
                       StringTableImage(*board.strings));
  }
  // Every path is known good before anything is written.
  std::vector<std::string> written;
  for (const auto& [host, bytes] : files) {
    WriteHostFile(host, bytes);
    written.push_back(host);
  }
  return written;
}

}  // namespace doorkit
