// The WKT tokenizer on its own: each token's kind, bytes and place, the
// white space and comment lines skipped between them, and why a number
// token is not a single.
#include "cases/wkttokenizer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using cases::numberfault;
using cases::tokenkind;

// A token as "kind text line:column", so a failure shows the whole stream.
std::string show(const cases::token& t) {
  // The array is indexed by the numeric value of the kind, so its order has to match the
  // enumerators of tokenkind; a kind added or moved there needs the same change here, or tokens
  // show under the wrong name.
  static const char* const kinds[] = {"word", "number", "opener", "closer", "comma", "end", "other"};
  // The end token has empty text, which leaves two blanks in a row: "end  1:1".
  return std::string(kinds[static_cast<int>(t.kind)]) + " " + std::string(t.text) + " " +
         std::to_string(t.line) + ":" + std::to_string(t.column);
}

// Drains the tokenizer and keeps the end token as the last entry, so the place of the end is
// compared too. Only an end token stops the loop.
std::vector<std::string> tokensof(cases::wkttokenizer& tokens) {
  std::vector<std::string> out;
  for (;;) {
    const cases::token t = tokens.next();
    out.push_back(show(t));
    if (t.kind == tokenkind::end) return out;
  }
}

std::vector<std::string> stream(const std::string& text, int firstline = 1) {
  cases::wkttokenizer tokens(text, firstline);
  return tokensof(tokens);
}

// The same text from a stream.
std::vector<std::string> fromstream(const std::string& text, int firstline = 1) {
  // Declared before the tokenizer that reads from it, so it is destroyed after it.
  std::istringstream in(text);
  cases::wkttokenizer tokens(in, firstline);
  return tokensof(tokens);
}

TEST(wkt_tokens, kinds_and_places) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> tokens;
  };
  // Columns count bytes from 1, and a tab is one column: in "a\r\n\tb\n\n   c" the b stands at
  // 2:2, the blank third line still counts, and c stands at 4:4. A '#' opens a comment only as the
  // first thing on its line after blanks; after POINT it is an ordinary token of kind other.
  const Case cases[] = {
      {"empty text", "", {"end  1:1"}},
      {"a point", "POINT (1.5 -2)",
       {"word POINT 1:1", "opener ( 1:7", "number 1.5 1:8", "number -2 1:12", "closer ) 1:14",
        "end  1:15"}},
      {"no blanks needed around punctuation", "ring((0 0,1e3 +.5))",
       {"word ring 1:1", "opener ( 1:5", "opener ( 1:6", "number 0 1:7", "number 0 1:9",
        "comma , 1:10", "number 1e3 1:11", "number +.5 1:15", "closer ) 1:18", "closer ) 1:19",
        "end  1:20"}},
      {"words hold digits and '_' after a letter", "POINTZM a_1 _x",
       {"word POINTZM 1:1", "word a_1 1:9", "other _ 1:13", "word x 1:14", "end  1:15"}},
      {"a number runs to white space, ',' or ')'", "12abc 1(2 1.2.3,",
       {"number 12abc 1:1", "number 1(2 1:7", "number 1.2.3 1:11", "comma , 1:16", "end  1:17"}},
      {"a signed word is one number token", "-nan +x",
       {"number -nan 1:1", "number +x 1:6", "end  1:8"}},
      {"any other byte on its own", "] \xEF\xBB",
       {"other ] 1:1", "other \xEF 1:3", "other \xBB 1:4", "end  1:5"}},
      {"lines and columns over CR LF, tabs and blank lines", "a\r\n\tb\n\n   c",
       {"word a 1:1", "word b 2:2", "word c 4:4", "end  4:5"}},
      {"comment lines, indented too, are skipped", "# one\n  # two\nPOINT # not a comment\n#",
       {"word POINT 3:1", "other # 3:7", "word not 3:9", "word a 3:13", "word comment 3:15",
        "end  4:2"}},
      {"the end after a comment is at the end of the text", "# only\n\n", {"end  3:1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One expected list serves both sources, so text held in memory and text read from a stream
    // must agree on every token and place.
    EXPECT_EQ(stream(c.text), c.tokens);
    EXPECT_EQ(fromstream(c.text), c.tokens);
  }
}

TEST(wkt_tokens, lines_count_from_the_first_line_given) {
  // The first line given shifts line numbers only; columns still start at 1.
  EXPECT_EQ(stream("  x\ny", 7), (std::vector<std::string>{"word x 7:3", "word y 8:1", "end  8:2"}));
}

TEST(wkt_tokens, peek_leaves_the_token_and_the_end_repeats) {
  cases::wkttokenizer tokens("( x");
  EXPECT_EQ(show(tokens.peek()), "opener ( 1:1");
  EXPECT_EQ(show(tokens.peek()), "opener ( 1:1");
  EXPECT_EQ(show(tokens.next()), "opener ( 1:1");
  EXPECT_EQ(show(tokens.next()), "word x 1:3");
  EXPECT_EQ(show(tokens.next()), "end  1:4");
  EXPECT_EQ(show(tokens.peek()), "end  1:4");
  EXPECT_EQ(show(tokens.next()), "end  1:4");
}

TEST(wkt_tokens, number_values_and_faults) {
  struct Case {
    const char* text;
    numberfault fault;
    float value;
  };
  // The limits follow rounding to the nearest single. 1e-45 rounds to the smallest subnormal,
  // about 1.4e-45, while 7e-46 is just under half of that and would round to zero. 3.4028236e38
  // lies past the midpoint above the largest single, so it is too large. A zero mantissa stays
  // zero whatever its exponent. With a fault the value is 0.
  const Case cases[] = {
      {"1", numberfault::none, 1},
      {"-2.5", numberfault::none, -2.5f},
      {"+3e-2", numberfault::none, 0.03f},
      {"1.", numberfault::none, 1},
      {".5", numberfault::none, 0.5f},
      {"0e99999999999", numberfault::none, 0},
      {"1e-45", numberfault::none, 1e-45f},
      {"1.2.3", numberfault::malformed, 0},
      {"1e", numberfault::malformed, 0},
      {"1e+", numberfault::malformed, 0},
      {"--1", numberfault::malformed, 0},
      {".", numberfault::malformed, 0},
      {"-", numberfault::malformed, 0},
      {"12abc", numberfault::malformed, 0},
      {"+x", numberfault::notanumber, 0},
      {"-INFINITY", numberfault::notfinite, 0},
      {"+nan", numberfault::notfinite, 0},
      {"3.4028236e38", numberfault::toolarge, 0},
      {"1e99999999999999999999", numberfault::toolarge, 0},
      {"7e-46", numberfault::toosmall, 0},
      {"0.00000000000000000000000000000000000000000000001", numberfault::toosmall, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    cases::wkttokenizer tokens(c.text);
    const cases::token t = tokens.next();
    EXPECT_EQ(t.kind, tokenkind::number);
    EXPECT_EQ(t.text, c.text);
    EXPECT_EQ(t.fault, c.fault);
    // Exact comparison works because the expected literals are singles, rounded the same way.
    EXPECT_EQ(t.value, c.value);
    // The end must follow at once, which proves that the whole text, malformed or not, was taken
    // as one token.
    EXPECT_EQ(tokens.next().kind, tokenkind::end);
    std::istringstream in(c.text);
    cases::wkttokenizer fromin(in);
    const cases::token u = fromin.next();
    EXPECT_EQ(u.text, c.text);
    EXPECT_EQ(u.fault, c.fault);
    EXPECT_EQ(u.value, c.value);
  }
}

// Line by line, a line break ends the text until the next line is asked
// for; a stream keeps only the start of a long token's bytes, and a token
// taken stays readable while the next is peeked.
TEST(wkt_tokens, line_mode_and_long_tokens) {
  const std::string word(100, 'w');
  const std::string text = "a b\n\n# c\n  " + word + " x\n";
  std::istringstream in(text);
  cases::wkttokenizer held(text);
  cases::wkttokenizer streamed(in);
  // Both tokenizers go through the same steps; only the text kept of the long word may differ.
  for (cases::wkttokenizer* tokens : {&held, &streamed}) {
    tokens->setlinemode(true);
    EXPECT_EQ(show(tokens->next()), "word a 1:1");
    EXPECT_EQ(show(tokens->next()), "word b 1:3");
    EXPECT_EQ(show(tokens->next()), "end  1:4");
    EXPECT_EQ(show(tokens->next()), "end  1:4");
    ASSERT_TRUE(tokens->nextline());
    EXPECT_EQ(show(tokens->peek()), "end  2:1");
    ASSERT_TRUE(tokens->nextline());
    // The comment line yields no token, but its three bytes count, so its end is at column 4.
    EXPECT_EQ(show(tokens->next()), "end  3:4");
    ASSERT_TRUE(tokens->nextline());
    const cases::token w = tokens->next();
    EXPECT_EQ(w.column, 3);
    EXPECT_EQ(w.text, tokens == &held ? std::string_view(word) : std::string_view(word).substr(0, cases::tokenbytes));
    // The word fills columns 3 to 102 and a blank 103, so x is at 104. The stream must count the
    // bytes it does not keep.
    EXPECT_EQ(show(tokens->peek()), "word x 4:104");
    EXPECT_EQ(w.text.substr(0, 3), "www");
    // The x was only peeked, never taken; moving to the next line drops it.
    ASSERT_TRUE(tokens->nextline());
    // The final line break leaves an empty fifth line, and after it there is no further line to
    // move to.
    EXPECT_EQ(show(tokens->next()), "end  5:1");
    EXPECT_FALSE(tokens->nextline());
  }
}

}  // namespace
