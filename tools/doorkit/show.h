// `doorkit show`: every named field of a CONFIG, door record or NODE file, one line each.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace doorkit {

// The record is told by its size. Lines are "offset name value", the value as board.toml
// writes it. The caller's password is hidden unless `reveal` is set. Throws BoardError for
// a file of another size.
std::vector<std::string> ShowRecord(std::span<const std::uint8_t> bytes, bool reveal);

}  // namespace doorkit
