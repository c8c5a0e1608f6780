// marendo-step's input formats, "#!" lines, --exact's stuck corners and
// turned edges, and --reduce with its regression file, through the real
// run() as its main calls it. The expected texts were checked by hand once
// (the polygons are the ones the plain WKT tests step) and pasted here.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cases/wkt.h"
#include "engine/reduce.h"
#include "stepper/options.h"
#include "stepper/placeid.h"
#include "stepper/stepper.h"
#include "tests/support/tempfolder.h"

namespace {

// What one call of the stepper leaves behind. The status starts at -1, which no test here expects,
// so an outcome that was never filled in cannot pass.
struct outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// The stepper in this process with input as standard input; times read as
// T and the folder's path is left out of PLACEs.
outcome step(const std::vector<std::string>& args, const std::string& input = "",
             const std::string& dir = "") {
  // The pointers borrow the text of args, so args must outlive readoptions(). The program's name
  // takes slot 0, as in a real main.
  std::vector<const char*> argv = {"marendo-step"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  // The null entry pushed last ends argv, as the C++ rules for main have it, and is not an
  // argument, hence the 1 taken off the count.
  const stepper::commandline c = stepper::readoptions(static_cast<int>(argv.size()) - 1, argv.data());
  std::istringstream in(input);
  std::ostringstream out, err;
  outcome r;
  // Only a command line that asks for a run reads the input; for others answer() gives the texts
  // and the status, and the input stays unread.
  r.status = c.action == stepper::commandline::run ? stepper::run(c.o, in, out, err)
                                                   : stepper::answer(c, out, err);
  // Timings differ from run to run, so they are masked before texts are compared whole. The regex
  // is static and so is compiled once for all calls.
  static const std::regex time("time= [0-9]+ usecs");
  r.out = std::regex_replace(out.str(), time, "time= T usecs");
  r.err = err.str();
  // With no folder the search below would be for a bare "/" and would erase every slash in the
  // output.
  if (!dir.empty()) {
    for (std::string* t : {&r.out, &r.err}) {
      // Searches from the start again after each erase and ends because every pass shortens the
      // text. The slash goes too, so "dir/e.wkt:1" becomes "e.wkt:1".
      for (std::size_t at; (at = t->find(dir + "/")) != std::string::npos;) t->erase(at, dir.size() + 1);
    }
  }
  return r;
}

// One line of hex EWKB, newline included, so that more lines can be appended to it. It is stepped
// in the hex case below and refused in the case that forces --format wkt on it.
const char* const squarewkb4326 =
    "0103000020E6100000010000000500000000000000000000000000000000000000000000000000104000000000"
    "00000000000000000000104000000000000010400000000000000000000000000000104000000000000000000"
    "000000000000000\n";

// Gives the suite its name; the base supplies dir, the test's folder, and file(), which writes a
// text there and returns the path to pass as an argument.
class step_inputs : public testsupport::TempFolderTest {};

TEST_F(step_inputs, every_format_is_read_with_its_places) {
  // The files are passed in the order listed, after args. out and err are compared whole, so line
  // order and spacing count.
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // name, text
    std::vector<std::string> args;
    int status;
    std::string out, err;
  };
  // The first desc is broken over lines and padded; the expected "desc: a square and a bow tie"
  // shows its white space folded to single blanks. The second case has an a but no b, and its a is
  // hex instead of WKT.
  const std::string xml =
      "<run>\n  <case>\n    <desc>\n      a square and\n      a bow tie </desc>\n"
      "    <a>POLYGON ((0 0, 4 0, 4 4, 0 4, 0 0))</a>\n"
      "    <b>POLYGON ((0 0, 4 4, 4 0, 0 4, 0 0))</b>\n  </case>\n"
      "  <case>\n    <desc>hex WKB</desc>\n"
      "    <a>01030000000100000004000000000000000000000000000000000000000000000000001040000000"
      "00000000000000000000001040000000000000104000000000000000000000000000000000</a>\n"
      "  </case>\n</run>\n";
  // The text stops inside the second case, after five lines, so the error stands at 6:1. The first
  // case is complete and must still be stepped.
  const std::string cut =
      "<run>\n  <case>\n    <a>POLYGON ((0 0, 4 0, 4 4, 0 0))</a>\n  </case>\n  <case><a>POLYGON ((0 0,\n";
  // The coordinates mix "0,0, 10,0" with "2,2 8,2", so both separators are read. Subjects and
  // clips do not repeat their first point, yet step as closed polygons; the open path is left
  // unclosed and so earns code 2.
  const std::string caption =
      "CAPTION: 1. a square, a triangle and a path\nSUBJECTS\n0,0, 10,0, 10,10, 0,10\n"
      "CLIPS\n2,2 8,2 8,8\nSUBJECTS_OPEN\n0,0, 5,5, 10,0\n";
  // Three lines: the square with an SRID, a triangle in the other byte order, and a stump of ten
  // hex digits. The stump ends after 10 / 2 = 5 bytes, so its error says byte 5 at column 11, one
  // past the last digit.
  const std::string wkb = std::string(squarewkb4326) +
                          "000000000300000001000000040000000000000000000000000000000040100000000000"
                          "000000000000000000401000000000000040100000000000000000000000000000000000"
                          "0000000000\n0103000000\n";
  // The 4 by 4 square after one default step inward of 0.025: 0 becomes 0.025 and 4 becomes 3.975,
  // both printed as the nearest single, which is why the digits run on.
  const std::string square4 =
      "POLYGON ((0.02500000037252903 0.02500000037252903, 3.9749999046325684 0.02500000037252903, "
      "3.9749999046325684 3.9749999046325684, 0.02500000037252903 3.9749999046325684, "
      "0.02500000037252903 0.02500000037252903))\n";
  // The triangle (0 0, 4 0, 4 4) after one step. Its corner at the origin is 45 degrees, so it
  // slides along x by 0.025 / tan(22.5 degrees) = 0.06036, while y moves by the plain 0.025.
  const std::string triangle4 =
      "POLYGON ((0.06035566329956055 0.02500000037252903, 3.9749999046325684 0.02500000037252903, "
      "3.9749999046325684 3.9396443367004395, 0.06035566329956055 0.02500000037252903))\n";
  // Status 0 means every geometry stepped OK, 1 that one was refused by a step, 2 that some input
  // could not be read. 2 outranks 1: the first case has both a bow tie and a cut file and expects
  // 2. Good geometries around a bad line or file still appear in out.
  const std::vector<Case> cases = {
      {"xml, the second file cut short",
       {{"cases.xml", xml}, {"cut.xml", cut}},
       {},
       2,
       "# cases.xml:case 1 a\n#   desc: a square and a bow tie\n1 0 OK  time= T usecs\n" + square4 +
           "# cases.xml:case 1 b\n#   desc: a square and a bow tie\n1 5 intersecting edges\n"
           "  at: edge 1 (corner 1 to 2) meets edge 3 (corner 3 to 4)\n"
           "POLYGON ((0 0, 4 4, 4 0, 0 4, 0 0))\n"
           "# cases.xml:case 2 a\n#   desc: hex WKB\n1 0 OK  time= T usecs\n" + triangle4 +
           "# cut.xml:case 1 a\n1 0 OK  time= T usecs\n" + triangle4,
       "marendo-step: cut.xml:6:1: the XML is cut short: no element found\n"},
      {"caption: subjects, clips and an open path",
       {{"offsets.txt", caption}},
       {},
       1,
       "# offsets.txt:case 1 subject 1\n#   desc: 1. a square, a triangle and a path\n"
       "1 0 OK  time= T usecs\n"
       "POLYGON ((0.02499999850988388 0.02499999850988388, 9.975000381469727 0.02499999850988388, "
       "9.975000381469727 9.975000381469727, 0.02499999850988388 9.975000381469727, "
       "0.02499999850988388 0.02499999850988388))\n"
       "# offsets.txt:case 1 clip 1\n#   desc: 1. a square, a triangle and a path\n"
       "1 0 OK  time= T usecs\n"
       "POLYGON ((2.0603551864624023 2.0250000953674316, 7.974999904632568 2.0250000953674316, "
       "7.974999904632568 7.939644813537598, 2.0603551864624023 2.0250000953674316))\n"
       "# offsets.txt:case 1 open 1\n#   desc: 1. a square, a triangle and a path\n"
       "1 2 polygon not closed\n  at: the first point (0, 0) and the last, point 3 (10, 0), differ\n"
       "LINESTRING (0 0, 5 5, 10 0)\n",
       ""},
      {"hex EWKB and WKB lines, either byte order, one cut short",
       {{"lines.wkb", wkb}},
       {},
       2,
       "# lines.wkb:1\n#   SRID=4326\n1 0 OK  time= T usecs\n" + square4 +
           "# lines.wkb:2\n1 0 OK  time= T usecs\n" + triangle4,
       "marendo-step: lines.wkb:3:11: the WKB is cut short (byte 5)\n"},
      {"EWKT keeps its SRID, a bad one is refused where it is",
       {{"e.wkt", "SRID=4326;POLYGON ((0 0, 4 0, 4 4, 0 0))\nSRID=4326 POLYGON ((0 0, 4 0, 4 4, 0 0))\n"
                  "POLYGON ((0 0, 4 0, 4 4, 0 0))\n"}},
       {},
       2,
       "# e.wkt:1\n#   SRID=4326\n1 0 OK  time= T usecs\n" + triangle4 + "# e.wkt:3\n1 0 OK  time= T usecs\n" +
           triangle4,
       "marendo-step: e.wkt:2:10: expected ';' after the SRID\n"},
      {"rings: holes and the polygons of a multipolygon",
       {{"holes.wkt", "MULTIPOLYGON (((0 0, 10 0, 10 10, 0 10, 0 0), (2 2, 2 8, 8 8, 8 2, 2 2)), "
                      "((20 0, 24 0, 24 4, 20 0)))\n"}},
       {"--rings"},
       0,
       "# holes.wkt:1#ring 1\n1 0 OK  time= T usecs\n"
       "POLYGON ((0.02499999850988388 0.02499999850988388, 9.975000381469727 0.02499999850988388, "
       "9.975000381469727 9.975000381469727, 0.02499999850988388 9.975000381469727, "
       "0.02499999850988388 0.02499999850988388))\n"
       "# holes.wkt:1#ring 2\n1 0 OK  time= T usecs\n"
       "POLYGON ((2.0250000953674316 2.0250000953674316, 2.0250000953674316 7.974999904632568, "
       "7.974999904632568 7.974999904632568, 7.974999904632568 2.0250000953674316, "
       "2.0250000953674316 2.0250000953674316))\n"
       "# holes.wkt:1#ring 3\n1 0 OK  time= T usecs\n"
       "POLYGON ((20.06035614013672 0.02500000037252903, 23.975000381469727 0.02500000037252903, "
       "23.975000381469727 3.939645290374756, 20.06035614013672 0.02500000037252903))\n",
       ""},
      {"without --rings a multipolygon is refused as before",
       {{"holes.wkt", "MULTIPOLYGON (((0 0, 10 0, 10 10, 0 0)))\n"}},
       {},
       2,
       "",
       "marendo-step: holes.wkt:1:1: multi-part geometries are not supported\n"},
      {"--format overrides what the first bytes show",
       {{"lines.wkb", squarewkb4326}},
       {"--format", "wkt"},
       2,
       "",
       "marendo-step: lines.wkb:1:1: expected POINT, LINESTRING or POLYGON\n"},
      {"--format caption on WKT refuses it as a caption",
       {{"a.wkt", "POLYGON ((0 0, 4 0, 4 4, 0 0))\n"}},
       {"--format", "caption"},
       2,
       "",
       "marendo-step: a.wkt:1:1: expected a CAPTION: line\n"},
      {"--format xml on WKT: a fatal error with its position",
       {{"a.wkt", "POLYGON ((0 0, 4 0, 4 4, 0 0))\n"}, {"b.wkt", "POLYGON ((0 0, 4 0, 4 4, 0 0))\n"}},
       {"--format", "xml"},
       2,
       "",
       "marendo-step: a.wkt:1:1: badly formed XML: syntax error\n"
       "marendo-step: b.wkt:1:1: badly formed XML: syntax error\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    for (const auto& [name, text] : c.files) args.push_back(file(name, text));
    // One set of expected texts serves one job and four, so neither the order of the geometries
    // nor that of the messages may depend on which job ends first.
    for (const char* jobs : {"1", "4"}) {
      std::vector<std::string> a = args;
      a.insert(a.begin(), {"--jobs", jobs});
      const outcome r = step(a, "", dir);
      EXPECT_EQ(r.status, c.status) << r.err;
      EXPECT_EQ(r.out, c.out);
      EXPECT_EQ(r.err, c.err);
    }
  }
}

TEST_F(step_inputs, pictures_and_report_rows_take_their_ids_from_the_place) {
  // The blank in the file's name and the line break in the desc are deliberate: the id must escape
  // the one, and the report's row must fold the other into "a square".
  const std::string xml = file("my cases.xml",
                               "<run><case><desc>a\n square</desc>\n"
                               "<a>POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))</a></case></run>\n");
  const std::string ewkt = file("e.wkt", "\nSRID=4326;POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))\n");
  const std::string rings = file("r.wkt", "POLYGON ((0 0, 9 0, 9 9, 0 9, 0 0), (1 1, 1 2, 2 2, 1 1))\n");
  const std::string svg = dir + "/p.svg", html = dir + "/r.html";
  const outcome r = step({"--rings", "--svg", svg, "--report", html, xml, ewkt, rings}, "", dir);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string picture = testsupport::slurp(svg), report = testsupport::slurp(html);
  // The file's name is in the id, escaped: the folder's path and "my_20cases-xml".
  const std::string xmlid = stepper::placeid(xml + ":case 1 a");
  // The folder's path differs between runs, so just the last 23 characters are compared. A blank
  // turns into "_20"; the dot and the colon turn into hyphens.
  EXPECT_EQ(xmlid.substr(xmlid.size() - 23), "my_20cases-xml-case-1-a");
  // A plain place is numbered by its file's position on the command line: ewkt is second, hence
  // f2, and rings is third, hence f3, with one id per ring. The XML place has its file's name in
  // the id instead.
  for (const std::string& id : {xmlid, std::string("f2-line-2"), std::string("f3-line-1-ring-1"),
                                std::string("f3-line-1-ring-2")}) {
    SCOPED_TRACE(id);
    // Picture and report must share the id, the row adding just "row-" in front, so that one can
    // be matched to the other.
    EXPECT_NE(picture.find(std::string("<g id=\"") + id + "\""), std::string::npos);
    EXPECT_NE(report.find(std::string("<tr id=\"row-") + id + "\""), std::string::npos);
  }
  EXPECT_NE(report.find("my cases.xml:case 1 a (desc: a square)</td>"), std::string::npos);
  EXPECT_NE(report.find("e.wkt:2 (SRID=4326)</td>"), std::string::npos);
  EXPECT_NE(report.find("r.wkt:1#ring 2</td>"), std::string::npos);
  // A plain line keeps its row as before.
  const outcome plain = step({"--report", html, ewkt, rings}, "", dir);
  // The second run wrote over the same report path, so the file is read again; report still holds
  // the first run's text. Without --rings the polygon with a hole is one row and no place carries
  // "#ring".
  EXPECT_EQ(testsupport::slurp(html).find("#ring"), std::string::npos);
}

TEST_F(step_inputs, a_number_single_precision_changes_is_noted_in_every_decimal_format) {
  const std::string xml = file("n.xml", "<run><case>\n<a>POLYGON ((0 0, 4000000.1 0, 4 4, 0 0))</a>\n</case></run>\n");
  const std::string ewkt = file("n.wkt", "SRID=3857;POLYGON ((0 0, 4000000.1 0, 4 4, 0 0))\n");
  const outcome r = step({xml, ewkt}, "", dir);
  // The note is a message on standard error and not a failure: the status stays 0.
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "marendo-step: n.xml:2:19: note: 4000000.1 is held as 4000000 (single precision; 1 number "
            "of this geometry changed)\n"
            "marendo-step: n.wkt:1:26: note: 4000000.1 is held as 4000000 (single precision; 1 number "
            "of this geometry changed)\n");
  // Ring by ring: once for the whole geometry, every ring counted.
  const outcome rings =
      step({"--rings"}, "MULTIPOLYGON (((0 0, 4 0, 4000000.1 4, 0 0)), ((0 0, 1 0, 0.123456789 1, 0 0)))\n");
  // Both 4000000.1 in the first polygon and 0.123456789 in the second change, so the count is 2,
  // while the note names and places the first of them only.
  EXPECT_EQ(rings.err,
            "marendo-step: -:1:27: note: 4000000.1 is held as 4000000 (single precision; 2 numbers of "
            "this geometry changed)\n");
}

TEST(step_exact, an_ok_step_names_its_stuck_corner_once_and_every_turned_edge) {
  // Near 4e6 a single's spacing is 0.25: a step of 0.025 moves no corner.
  const outcome stuck =
      step({"--exact", "--steps", "2"},
           "POLYGON ((4000000 4000000, 4000010 4000000, 4000010 4000010, 4000000 4000010, 4000000 4000000))\n");
  // 0.025 is less than half the spacing, 0.125, so each moved coordinate rounds back and the
  // polygon is printed as it came in. The shortfall is 0.025 / 0.25 = 0.10 spacings after one step
  // and 0.20 after two, and the stuck corner is reported under step 1 but not again under step 2.
  EXPECT_EQ(stuck.out,
            "# -:1\n1 0 OK  time= T usecs exact=0.10@1\n"
            "  exact: the step (0.025) is under half the single spacing at corner 1 (0.25); that corner "
            "cannot move\n"
            "2 0 OK  time= T usecs exact=0.10@1\n  drift: 0.20@1 after 2 steps\n"
            "POLYGON ((4e+06 4e+06, 4000010 4e+06, 4000010 4000010, 4e+06 4000010, 4e+06 4e+06))\n");
  // The top edge is 0.02 long and its corners move 0.0004 each way past each other.
  const outcome turned = step({"--exact"}, "POLYGON ((0 0, 10 0, 5.01 5, 4.99 5, 0 0))\n");
  // Edge 3 ran from x = 5.01 to 4.99 and now runs from 4.99963 to 5.00037, so its direction has
  // flipped. The step still counts as OK, code 0, and the "exact:" line is what reveals it.
  EXPECT_EQ(turned.out,
            "# -:1\n1 0 OK  time= T usecs exact=0.36@1\n"
            "  exact: edge 3 turned round in this step; a true buffer drops a corner here\n"
            "  drift: 0.36@1 after 1 step\n"
            "POLYGON ((0.060270339250564575 0.02499999850988388, 9.939729690551758 0.02499999850988388, "
            "4.999629974365234 4.974999904632568, 5.000370025634766 4.974999904632568, "
            "0.060270339250564575 0.02499999850988388))\n");
  // Neither line without --exact, and none for a plain square.
  EXPECT_EQ(step({}, "POLYGON ((0 0, 10 0, 5.01 5, 4.99 5, 0 0))\n").out.find("exact:"), std::string::npos);
  // The colon matters: with --exact the step line itself holds "exact=0.00@1" or the like, and
  // this search must find the explaining lines only.
  EXPECT_EQ(step({"--exact"}, "POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))\n").out.find("  exact:"), std::string::npos);
}

// The corners of the "  reduced:" line's WKT.
std::vector<poly_unit::fpoint> reducedcase(const std::string& out) {
  // Takes apart a line such as "  reduced: 7 to 4 corners: POLYGON (...)". Without one the result
  // is empty, which the caller must check before using it.
  const std::size_t at = out.find("  reduced: ");
  if (at == std::string::npos) return {};
  // Goes by way of " corners" because the first ": " after the start is the one behind "reduced".
  // The 2 skips the colon and the blank, leaving the WKT up to the end of the line.
  const std::size_t wkt = out.find(": ", out.find(" corners", at)) + 2;
  const cases::readresult r = cases::readwkt(out.substr(wkt, out.find('\n', wkt) - wkt), cases::stepperlimit());
  return r.points;
}

TEST(step_reduce, every_refusal_reduces_to_a_one_minimal_case_with_its_outcome) {
  // okfirst tells whether an OK step must come before the refusal with the given code, and expand
  // gives the direction. Together they are the outcome that the reduced case has to keep.
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> args;
    std::string reduced;  // the "  reduced:" line
    std::uint8_t code;
    bool okfirst;
    bool expand;
  };
  // In the collapse the unit square loses 0.05 of its width per step, so after 20 steps it has
  // shrunk to almost nothing around 0.5 and step 21 is refused. Its reduced case starts from about
  // there and fails at its first step, so okfirst is false although the input had OK steps.
  const std::vector<Case> cases = {
      {"a late crossing: OK, then intersecting edges",
       "POLYGON ((0 0, 4 0, 4 0.2, 3 0.2, 2 0.3, 1 0.2, 0 0.2, 0 0))\n",
       {"--until-refused"},
       "  reduced: 7 to 4 corners: POLYGON ((4 0.07999999821186066, 4 0.10000000149011612, 1 "
       "0.10000000149011612, 0.07999999821186066 0.10000000149011612, 4 0.07999999821186066))\n",
       5, true, false},
      {"intersecting edges at step 1",
       "POLYGON ((0 4, 2 -3, -3 1, 3 1, -2 -3, 0 4))\n",
       {},
       "  reduced: 5 to 4 corners: POLYGON ((2 -4, -4 1, 4 1, -2 -4, 2 -4))\n",
       5, false, false},
      {"a collapse at step 21",
       "POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))\n",
       {"--until-refused"},
       "  reduced: 4 to 3 corners: POLYGON ((0.5 0.5, 0.5 0.5000004768371582, 0.5000001192092896 0.5, "
       "0.5 0.5))\n",
       6, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    args.push_back("--reduce");
    const outcome r = step(args, c.input);
    EXPECT_EQ(r.status, 1) << r.err;
    // After the geometry's lines, its last line.
    ASSERT_GE(r.out.size(), c.reduced.size());
    // The step lines come first and are not the point here, so only the tail is compared. The
    // length check above keeps the subtraction from wrapping round.
    EXPECT_EQ(r.out.substr(r.out.size() - c.reduced.size()), c.reduced);
    // The case keeps the outcome, and loses it when any one corner goes.
    reduce::outcome want;
    // The judge is built from the expected outcome and not from the printed text, so a reduction
    // that slid into some other refusal would fail here.
    want.code = c.code;
    want.okfirst = c.okfirst;
    want.expand = c.expand;
    const reduce::judge keeps = reduce::enginejudge(want);
    const std::vector<poly_unit::fpoint> got = reducedcase(r.out);
    ASSERT_FALSE(got.empty());
    EXPECT_TRUE(keeps(got));
    // Corners are removed from the ring without its repeated closing point; closed() puts that
    // back for the judge. Erasing from the closed ring could leave the ends different and change
    // the refusal for the wrong reason.
    const reduce::corners corners = reduce::opened(got);
    // A triangle is not tried: two corners left are no polygon. The first two cases reduce to 4
    // corners and get four removals each; the collapse reduces to 3 and skips this.
    if (corners.size() > 3) {
      for (std::size_t k = 0; k < corners.size(); ++k) {
        // A fresh copy each time, so one corner is missing and not all those tried so far.
        reduce::corners less = corners;
        less.erase(less.begin() + static_cast<long>(k));
        EXPECT_FALSE(keeps(reduce::closed(less))) << "corner " << k + 1 << " could go";
      }
    }
  }
}

TEST(step_reduce, codes_1_and_2_are_their_own_smallest_and_no_reduce_adds_nothing) {
  const std::string input = "POINT (1 2)\nLINESTRING (0 0, 1 0, 1 1)\n";
  const outcome r = step({"--reduce"}, input);
  EXPECT_EQ(r.status, 1);
  // "1 to 1" and "3 to 3" show that the line is printed even when nothing could be removed. The
  // open path's 3 counts all its points, as none repeats the first.
  EXPECT_EQ(r.out,
            "# -:1\n1 1 insufficient points\n  at: 1 point; at least 3 are needed\nPOINT (1 2)\n"
            "  reduced: 1 to 1 corners: POINT (1 2)\n"
            "# -:2\n1 2 polygon not closed\n  at: the first point (0, 0) and the last, point 3 (1, 1), "
            "differ\nLINESTRING (0 0, 1 0, 1 1)\n"
            "  reduced: 3 to 3 corners: LINESTRING (0 0, 1 0, 1 1)\n");
  const outcome plain = step({}, input);
  EXPECT_EQ(plain.out.find("reduced"), std::string::npos);
  // An OK geometry is not reduced.
  EXPECT_EQ(step({"--reduce"}, "POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))\n").out.find("reduced"),
            std::string::npos);
}

// The step lines' codes of each geometry of an output, in order: "0 5" for
// OK then intersecting edges.
std::vector<std::string> codesof(const std::string& out) {
  // One entry per geometry. It stays empty for a geometry without step lines, as with --steps 0.
  std::vector<std::string> all;
  std::istringstream in(out);
  std::string line;
  // The captured digit is the code that follows the step's number. Geometry, "at:" and "reduced:"
  // lines do not start with a number and so do not match.
  static const std::regex stepline("^[0-9]+ ([0-9]) .*");
  while (std::getline(in, line)) {
    std::smatch m;
    // A place line such as "# -:1" opens a new entry. "#   desc:" and "#   SRID=" lines start with
    // the same two characters but belong to the geometry already open, so they must not open
    // another.
    if (line.rfind("# ", 0) == 0 && line.rfind("#   ", 0) != 0)
      all.emplace_back();
    else if (std::regex_match(line, m, stepline) && !all.empty())
      all.back() += (all.back().empty() ? "" : " ") + m[1].str();
  }
  return all;
}

TEST_F(step_inputs, the_regression_file_replays_every_outcome_in_one_run) {
  // Four different ends: a crossing after OK steps, a crossing at once, a collapse and an unclosed
  // path. Their order here is the order of the codes expected from the replay.
  const std::string input = file(
      "fails.wkt",
      "POLYGON ((0 0, 4 0, 4 0.2, 3 0.2, 2 0.3, 1 0.2, 0 0.2, 0 0))\n"
      "POLYGON ((0 4, 2 -3, -3 1, 3 1, -2 -3, 0 4))\n"
      "POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))\n"
      "LINESTRING (0 0, 1 0, 1 1)\n");
  // The top edge has a notch 0.1 wide. Growing moves both its sides inwards by 0.025, so it
  // narrows by 0.05 a step and soon closes.
  const std::string expanding = file("grow.wkt", "POLYGON ((0 0, 4 0, 4 0.2, 3 0.2, 3 0.1, 2.9 0.1, 2.9 0.2, 0 0.2, 0 0))\n");
  const std::string out = dir + "/regression.wkt";
  const outcome first = step({"--until-refused", "--reduce", "--reduce-out", out, input}, "", dir);
  const outcome second = step({"--expand", "--until-refused", "--reduce", "--reduce-out", dir + "/grow-regression.wkt", expanding}, "", dir);
  EXPECT_EQ(first.status, 1) << first.err;
  // The file names where each case came from; the folder is left out.
  const auto unfoldered = [&](std::string t) {
    // The regression file is read straight from disk and has not been through step(), so the
    // folder's path is still in it.
    for (std::size_t at; (at = t.find(dir + "/")) != std::string::npos;) t.erase(at, dir.size() + 1);
    return t;
  };
  const std::string file1 = unfoldered(testsupport::slurp(out));
  // The two nested finds cut the text after its second line, leaving the first case's origin and
  // its directive. The input was refused at step 5, but the reduced case needs just 2 steps: one
  // OK, then the crossing.
  EXPECT_EQ(file1.substr(0, file1.find('\n', file1.find('\n') + 1) + 1),
            "# fails.wkt:1 shrink step 5 intersecting edges, reduced from 7 to 4 corners\n"
            "#! --shrink --steps 2\n");
  EXPECT_NE(file1.find("# fails.wkt:3 shrink step 21 polygon collapsed, reduced from 4 to 3 corners\n"
                       "#! --shrink --steps 1\n"),
            std::string::npos);
  // Both files in one run, expand and shrink cases mixed, each with its outcome.
  const std::string both = file("both.wkt", file1 + testsupport::slurp(dir + "/grow-regression.wkt"));
  const outcome replay = step({both}, "", dir);
  EXPECT_EQ(replay.status, 1) << replay.err;
  // The four shrink cases in input order, then the expanding one. "0 5" is an OK step followed by
  // a crossing, 6 the collapse and 2 the unclosed path.
  const std::vector<std::string> want = {"0 5", "5", "6", "2", "0 5"};
  EXPECT_EQ(codesof(replay.out), want) << replay.out;
  EXPECT_EQ(codesof(second.out).size(), 1u);
  // The same with four jobs, the regression file too.
  const outcome four = step({"--jobs", "4", "--until-refused", "--reduce", "--reduce-out", dir + "/four.wkt", input}, "", dir);
  EXPECT_EQ(four.out, first.out);
  EXPECT_EQ(four.err, first.err);
  // The regression file must keep input order as well, whichever job finishes its reduction first.
  EXPECT_EQ(unfoldered(testsupport::slurp(dir + "/four.wkt")), file1);
  EXPECT_EQ(step({"--jobs", "4", both}, "", dir).out, replay.out);
}

TEST(step_directives, a_directive_sets_the_next_geometry_alone_and_refuses_other_options) {
  const std::string square = "POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))\n";
  // The input's lines are directive, square, square, directive, square, so the squares' places are
  // 2, 3 and 5. The second directive has extra blanks before and after "#!", which must be
  // accepted.
  const outcome r = step({}, "#! --expand --steps 2\n" + square + square + "  #!  --steps 0 --distance 0.5\n" + square);
  EXPECT_EQ(r.status, 0) << r.err;
  // The first square grows by 2 x 0.025 = 0.05 on each side. The second has no directive and falls
  // back to one step inwards. The third takes 0 steps, so it has no step line and comes back
  // unchanged in spite of its --distance.
  EXPECT_EQ(r.out,
            "# -:2\n1 0 OK  time= T usecs\n2 0 OK  time= T usecs\n"
            "POLYGON ((-0.05000000074505806 -0.05000000074505806, 1.0499999523162842 "
            "-0.05000000074505806, 1.0499999523162842 1.0499999523162842, -0.05000000074505806 "
            "1.0499999523162842, -0.05000000074505806 -0.05000000074505806))\n"
            "# -:3\n1 0 OK  time= T usecs\n"
            "POLYGON ((0.02500000037252903 0.02500000037252903, 0.9750000238418579 0.02500000037252903, "
            "0.9750000238418579 0.9750000238418579, 0.02500000037252903 0.9750000238418579, "
            "0.02500000037252903 0.02500000037252903))\n"
            "# -:5\nPOLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))\n");
  struct Bad {
    std::string line;
    std::string err;
  };
  // The column points at the word at fault: "--jobs" begins at 13, after "#! --expand ", and the
  // bad value x at 12. A missing value has no column of its own, so the option's is given.
  const std::vector<Bad> bad = {
      {"#! --expand --jobs 2",
       "marendo-step: -:1:13: a '#!' line takes --expand, --shrink, --steps N and --distance D only, "
       "not '--jobs'\n"},
      {"#! --steps x", "marendo-step: -:1:12: --steps needs a whole number from 0 to 1000000000, not 'x'\n"},
      {"#!   --distance", "marendo-step: -:1:6: --distance needs a value\n"},
      {"#! --expand --shrink", "marendo-step: -:1:13: --shrink and --expand exclude each other\n"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.line);
    // No geometry follows the directive, so the line is refused for itself and not when something
    // tries to use it.
    const outcome got = step({}, b.line + "\n");
    EXPECT_EQ(got.status, 2);
    EXPECT_EQ(got.err, b.err);
  }
  // --exact measures a directed distance as the decimal it is.
  const outcome exact = step({"--exact"}, "#! --distance 0.25\n" + square);
  EXPECT_EQ(exact.status, 0) << exact.err;
  EXPECT_NE(exact.out.find("1 0 OK  time= "), std::string::npos) << exact.out;
  // 0.25 and the corners 0.25 and 0.75 are exact in single precision, so the step has no rounding
  // error and the figure must be 0.00.
  EXPECT_NE(exact.out.find(" exact=0.00@1\n"), std::string::npos) << exact.out;
}

TEST(step_options, the_reading_and_reducing_options_check_their_values) {
  // Each option is well formed on its own in the last two rows; the fault is in the combination:
  // no --reduce beside --reduce-out, or one path given for two outputs.
  const std::vector<std::pair<std::vector<std::string>, std::string>> bad = {
      {{"--format", "svg"}, "--format needs wkt, wkb, xml or caption, not 'svg'"},
      {{"--reduce-out", "r.wkt"}, "--reduce-out needs --reduce"},
      {{"--reduce", "--reduce-out", "r.svg", "--svg", "r.svg"}, "--reduce-out names the same file as --svg or --report 'r.svg'"},
  };
  for (const auto& [args, error] : bad) {
    const outcome r = step(args);
    EXPECT_EQ(r.status, 2);
    // Only the first line of the message is compared, so text printed after it does not matter
    // here.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "marendo-step: " + error);
  }
}

}  // namespace
