// Ids from places: the fixed rule, and no two places of the readers' forms
// with one id.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "stepper/placeid.h"

namespace {

using stepper::placeid;

// Accepts an ASCII subset of XML names. A digit, '-' or '.' may follow but not lead, and ':' is
// refused everywhere although XML itself permits it.
bool isxmlname(const std::string& id) {
  if (id.empty()) return false;
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (!letter(id[0]) && id[0] != '_') return false;
  for (char c : id)
    if (!letter(c) && !digit(c) && c != '_' && c != '-' && c != '.') return false;
  return true;
}

TEST(placeid, the_rule_on_each_kind_of_place) {
  struct Case {
    const char* place;
    const char* id;
  };
  // Line places drop the file name. In case places, dots and the tail's blanks become '-', while
  // other special characters in the name become '_' and two hex digits, as '-' gives _2d. A name
  // that is empty or starts with a digit or dot gets _z in front. A place that fits no form starts
  // with _- and has its colons and blanks escaped too.
  const Case cases[] = {
      {"cases.wkt:12", "line-12"},
      {"-:3", "line-3"},
      {"cases.wkt:12#ring 2", "line-12-ring-2"},
      {"cases.xml:case 3 a", "cases-xml-case-3-a"},
      {"cases.xml:case 3 b#ring 10", "cases-xml-case-3-b-ring-10"},
      {"offsets.txt:case 2 subject 1", "offsets-txt-case-2-subject-1"},
      {"offsets.txt:case 2 clip 4", "offsets-txt-case-2-clip-4"},
      {"offsets.txt:case 2 open 3#ring 1", "offsets-txt-case-2-open-3-ring-1"},
      {"offsets.txt:case 7", "offsets-txt-case-7"},
      {"my-tests.xml:case 1 b", "my_2dtests-xml-case-1-b"},
      {"dir/Tests_1.xml:case 1 a", "dir_2fTests_5f1-xml-case-1-a"},
      {"-:case 1 a", "_2d-case-1-a"},
      {"1.xml:case 1 a", "_z1-xml-case-1-a"},
      {".hidden:case 1 a", "_z-hidden-case-1-a"},
      {":case 1 a", "_z-case-1-a"},
      {"a:b:case 1 a", "a_3ab-case-1-a"},
      {"cases.xml", "_-cases-xml"},
      {"cases.xml:case x a", "_-cases-xml_3acase_20x_20a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.place);
    EXPECT_EQ(placeid(c.place), c.id);
    EXPECT_TRUE(isxmlname(placeid(c.place)));
  }
}

// Places built to look alike: names with dots, dashes, colons and the
// grammar's own words, every tail, and the fallbacks.
TEST(placeid, look_alike_places_keep_apart) {
  // Several names spell out what another name is escaped to: n-x becomes n_2dx, which is also a
  // file here, and 2dx becomes _z2dx. They stay apart only because a literal '_' is itself
  // escaped, to _5f.
  const char* files[] = {"a",        "a.case.1", "a-case-1", "a.case", "a:case 1 a", "a_2d", "n_2dx",
                         "n-x",      "2dx",      "_z2dx",    "",       "-",          "_-a",  "a.",
                         "a..b",     "a.-b",     "line",     "x.case.1.a.ring", "case"};
  const char* tails[] = {"case 1 a",        "case 1 b",       "case 1 a#ring 1", "case 1",
                         "case 1 subject 1", "case 1 clip 1", "case 1 open 1",   "case 11 a",
                         "case 1 a#ring 11", "1",             "1#ring 1",        "x"};
  std::map<std::string, std::string> seen;  // id -> place
  for (const char* f : files) {
    for (const char* t : tails) {
      const std::string place = std::string(f) + ":" + t;
      const std::string id = placeid(place);
      EXPECT_TRUE(isxmlname(id)) << place << " -> " << id;
      const bool isline = t[0] >= '0' && t[0] <= '9';
      if (isline) continue;  // line ids leave the file to the caller
      // emplace leaves an existing entry alone and returns it, so a clash can report both places.
      const auto [at, fresh] = seen.emplace(id, place);
      EXPECT_TRUE(fresh) << place << " and " << at->second << " both give " << id;
    }
    // The bare name "a:case 1 a" is the same place as file "a" with tail "case 1 a", so adding it
    // again would look like a clash.
    if (std::string(f).find(':') != std::string::npos) continue;  // a place of its own above
    const auto [at, fresh] = seen.emplace(placeid(f), f);
    EXPECT_TRUE(fresh) << f << " and " << at->second << " both give " << placeid(f);
  }
}

}  // namespace
