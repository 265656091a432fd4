#include "tools/doorkit/web/web_hub.h"

#include <gtest/gtest.h>

namespace doorkit::web {
namespace {

// A caller's name and a reason are the caller's own texts: nothing in them may end the
// JSON string early or reach the page as anything but text.
TEST(WebHub, CallersTextsGoIntoJsonAsStrings) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Ann Caller", "\"Ann Caller\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"a\\b", "\"a\\\\b\""},
      {"line\nbreak\t\x1b[2J\x7f", "\"line\\u000abreak\\u0009\\u001b[2J\\u007f\""},
      {"</script><b>", "\"</script><b>\""},  // the page sets it as text, never as markup
      {"\xc3\x84"
       "berg",
       "\"\xc3\x84"
       "berg\""},
      {"", "\"\""},
  };
  for (const Case& c : cases) EXPECT_EQ(JsonString(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace doorkit::web
