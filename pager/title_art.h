// The pager's title art exactly as the door prints it, the board's colour codes included:
// eight lines, each printed with a line end, the 39-character title on the third. The
// whole-program checks read the art from this file too (between the raw-string marks).
#pragma once

#include <cstddef>
#include <string_view>

namespace pager {

// clang-format off
inline constexpr std::string_view kTitleArt = R"art(@X03           .@X01 .-------------------@X03--@X0B--@X03--@X0B-@X03 --- -@X0B -    - 
@X03       . :@X01..:|                                              
@X0B       __ @X03.@X01::|    @X09NODEBELL PAGER 1.0 BY K.ORR / TIDE 2026    
@X0B      /\_\@X01KRT|                                              
@X0B      \/_/@X01---+------------------------------------@X03---@X0B---@X03--@X0B ----@X03 --- --@X0B -  -
@X01      |                                                      
@X01      +-+-----------------------+-------------------------+-.
@X01      `-@X0Fo@X01-----------------------@X0F5o@X01-----------------------@X0F1oo@X01'
)art";

// clang-format on
inline constexpr int kTitleArtLines = 8;

// Art line n, from 1, without its line end.
constexpr std::string_view TitleArtLine(int n) {
  std::string_view rest = kTitleArt;
  for (int i = 1; i < n; ++i) rest.remove_prefix(rest.find('\n') + 1);
  return rest.substr(0, rest.find('\n'));
}

// The 39-character title on the art's third line, after its prefix and colour code.
inline constexpr std::string_view kTitlePrefix = "@X0B       __ @X03.@X01::|    @X09";
inline constexpr std::string_view kTitle = TitleArtLine(3).substr(kTitlePrefix.size(), 39);
static_assert(TitleArtLine(3).starts_with(kTitlePrefix));
static_assert(TitleArtLine(3).size() == kTitlePrefix.size() + kTitle.size() + 4);

}  // namespace pager
