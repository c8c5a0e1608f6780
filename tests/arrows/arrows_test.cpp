// The include arrows: the real tree and build follow the design's table, and
// the check finds each kind of wrong arrow in a small made-up tree.
#include "tests/arrows/arrows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Checks the include arrows on two kinds of input: the real source tree with its targets file, and
// a small tree and build held in memory. goodtree and goodbuild belong together and must stay free
// of faults, since each row of the fault test copies them, changes them and looks for one exact
// line in what arrows::check returns. splitmodel rearranges the build so that the window model has
// its own target. lines turns a fault list into text, for messages and for comparing with the
// empty string, so that a failure prints the faults themselves.
std::string lines(const std::vector<std::string>& faults) {
  std::string s;
  for (const std::string& f : faults) s += "  " + f + "\n";
  return s;
}

// An empty tree holds no include that could break a rule, so a reader that found nothing would
// pass the last check. The counts before it rule that out by asking for files and targets known to
// exist; moving or renaming one of them means changing these lists too.
TEST(arrows, every_product_include_follows_the_design_and_the_links) {
  const arrows::tree sources = arrows::readtree(MARENDO_SOURCE_DIR);
  // Both readers get the same root. The targets file holds absolute source paths while the tree's
  // keys start below the root, so only a common root lets a target's sources be matched with the
  // files.
  const arrows::targets build = arrows::readtargets(MARENDO_TARGETS_FILE, MARENDO_SOURCE_DIR);
  // Read at all: the files and targets every module has.
  for (const char* f : {"app/main.cpp", "window/Unit1.h", "engine/poly_unit.h", "platform/forms.h"})
    EXPECT_TRUE(sources.count(f)) << f;
  for (const char* t : {"marendo", "marendo-step", "window", "stepper", "cases", "engine", "forms"})
    EXPECT_TRUE(build.count(t)) << t;
  // The EXPECT in the loop does not stop the test, and at() throws on a missing key, so this
  // ASSERT has to come before the next line.
  ASSERT_TRUE(build.count("forms"));
  EXPECT_FALSE(build.at("forms").sources.empty());
  const std::vector<std::string> faults = arrows::check(sources, build);
  EXPECT_TRUE(faults.empty()) << "includes or links against the design's arrows:\n" << lines(faults);
}

// The other two tables refer to modules by name, and the compiler cannot catch a misspelt one. A
// library row with an empty list passes here with nothing to look up.
TEST(arrows, the_tables_name_known_modules) {
  // The tables hold const char*, so the set holds std::string to compare the letters and not the
  // pointers.
  std::set<std::string> names;
  for (const arrows::module& m : arrows::modules()) names.insert(m.name);
  for (const arrows::arrow& a : arrows::design()) {
    EXPECT_TRUE(names.count(a.from)) << a.from;
    EXPECT_TRUE(names.count(a.to)) << a.to;
  }
  for (const arrows::library& l : arrows::libraries())
    for (const std::string& m : l.modules) EXPECT_TRUE(names.count(m)) << l.what << ": " << m;
}

// A small tree that follows every arrow, and a build that links like ours.
arrows::tree goodtree() {
  return {
      {"app/main.cpp", "#include \"window/Unit1.h\"\n#include \"platform/forms.h\"\n"},
      {"app/step.cpp", "#include \"stepper/stepper.h\"\n"},
      {"window/Unit1.h", "#include \"platform/forms.h\"\n#include \"window/model.h\"\n"},
      {"window/Unit1.cpp", "#include \"window/Unit1.h\"\n#include \"exact/steperror.h\"\n"},
      {"window/model.h", "#include <vector>\n#include \"cases/wkt.h\"\n#include \"platform/graphics.h\"\n"},
      {"window/model.cpp", "#include \"window/model.h\"\n#include \"pictures/picture.h\"\n"},
      {"stepper/stepper.h", "#include <iosfwd>\n"},
      {"stepper/stepper.cpp", "#include \"stepper/stepper.h\"\n#include \"pictures/picture.h\"\n"
                              "#include \"clock/clock_unit.h\"\n#include \"platform/arguments.h\"\n"},
      {"pictures/picture.h", "#include \"cases/wkt.h\"\n"},
      {"pictures/picture.cpp", "#include \"pictures/picture.h\"\n"},
      {"exact/steperror.h", "#include \"engine/poly_unit.h\"\n"},
      {"exact/steperror.cpp", "#include \"exact/steperror.h\"\n#include <mpfr.h>\n"},
      {"cases/wkt.h", "#include \"engine/poly_unit.h\"\n"},
      {"cases/wkt.cpp", "#include \"cases/wkt.h\"\n"},
      {"engine/poly_unit.h", "#include \"clock/clock_unit.h\"\n"},
      {"engine/poly_unit.cpp", "#include \"engine/poly_unit.h\"\n#include \"platform/runtime.h\"\n"},
      {"clock/clock_unit.h", "#include \"platform/runtime.h\"\n"},
      {"clock/clock_unit.cpp", "#include \"clock/clock_unit.h\"\n"},
      {"platform/runtime.h", "#include <string>\n"},
      {"platform/runtime.cpp", "#include \"platform/runtime.h\"\n"},
      {"platform/graphics.h", "#include \"platform/runtime.h\"\n"},
      {"platform/graphics.cpp", "#include \"platform/graphics.h\"\n"},
      {"platform/arguments.h", "#include <string>\n"},
      {"platform/arguments.cpp", "#include \"platform/arguments.h\"\n"},
      {"platform/display.h", "#include <string>\n"},
      {"platform/display.cpp", "#include \"platform/display.h\"\n#include <xcb/xcb.h>\n"},
      {"platform/forms.h", "#include \"platform/graphics.h\"\n"},
      {"platform/forms_form.cpp", "#include \"platform/forms.h\"\n#include \"platform/display.h\"\n"
                                  "#include <QWidget>\n"},
  };
}

// Several includes are covered only by links passed on through interface lists. stepper links
// cases, pictures and exact, yet stepper.cpp includes clock/clock_unit.h: cases passes on engine,
// and engine passes on clock and platform. app/main.cpp reaches the forms the same way through
// window. exact keeps MPFR out of its interface, since only its own source includes mpfr.h.
arrows::targets goodbuild() {
  // Each value is filled in the order of the struct's members: links, interface, sources. All
  // three are lists of strings, so swapped braces would still compile.
  return {
      {"marendo", {{"window"}, {}, {"app/main.cpp"}}},
      {"marendo-step", {{"stepper"}, {}, {"app/step.cpp"}}},
      {"window",
       {{"engine", "cases", "pictures", "exact", "forms", "platform"},
        {"engine", "cases", "pictures", "exact", "forms", "platform"},
        {"window/Unit1.cpp", "window/model.cpp"}}},
      {"stepper", {{"cases", "pictures", "exact"}, {"cases", "pictures", "exact"}, {"stepper/stepper.cpp"}}},
      {"pictures", {{"cases"}, {"cases"}, {"pictures/picture.cpp"}}},
      {"exact", {{"engine", "PkgConfig::MPFR"}, {"engine"}, {"exact/steperror.cpp"}}},
      {"cases", {{"engine"}, {"engine"}, {"cases/wkt.cpp"}}},
      {"engine", {{"clock", "platform"}, {"clock", "platform"}, {"engine/poly_unit.cpp"}}},
      {"clock", {{"platform"}, {"platform"}, {"clock/clock_unit.cpp"}}},
      {"platform",
       {{}, {}, {"platform/runtime.cpp", "platform/graphics.cpp", "platform/arguments.cpp"}}},
      {"display", {{"PkgConfig::XCB"}, {}, {"platform/display.cpp"}}},
      {"forms", {{"platform", "display", "Qt6::Widgets"}, {"platform", "display", "Qt6::Widgets"},
                 {"platform/forms_form.cpp"}}},
  };
}

// The window model as a target of its own, built from sources, which the
// view's target links.
void splitmodel(arrows::targets& b, const std::vector<std::string>& sources) {
  b["windowmodel"] = {{"engine", "cases", "pictures", "exact", "platform"},
                      {"engine", "cases", "pictures", "exact", "platform"}, sources};
  b["window"].links.push_back("windowmodel");
  b["window"].interface.push_back("windowmodel");
  // This replaces the whole list, so window/model.cpp leaves window and is built only where the
  // caller puts it. A further change to window's sources has to come after this call.
  b["window"].sources = {"window/Unit1.cpp"};
}

TEST(arrows, a_tree_that_follows_the_arrows_has_no_faults) {
  EXPECT_EQ(lines(arrows::check(goodtree(), goodbuild())), "");
  // With no windowmodel in the build, window/model.cpp may stay in window, as the check above
  // shows. Once that target exists the model's sources must be in it, which a row of the next test
  // demands.
  arrows::targets split = goodbuild();
  splitmodel(split, {"window/model.cpp"});
  EXPECT_EQ(lines(arrows::check(goodtree(), split)), "") << "the model as a target of its own";
}

// Each row runs against its own altered copy of the good tree and build, and passes when its fault
// stands in the result, whatever else does. One change can break more than one include: emptying
// engine's interface cuts stepper off from platform as well as from clock.
TEST(arrows, each_wrong_arrow_is_named_with_its_file_and_line) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // added or replaced
    std::function<void(arrows::targets&)> build;              // changes to the build
    std::string fault;                                         // one line of the faults
  };
  // Rows that change only files still need a function, because calling an empty std::function
  // throws std::bad_function_call.
  const auto nochange = [](arrows::targets&) {};
  const std::vector<Case> cases = {
      {"the window model includes the forms",
       {{"window/model.cpp", "#include \"window/model.h\"\n#include \"platform/forms.h\"\n"}},
       nochange,
       "window/model.cpp:2: #include \"platform/forms.h\": the arrow window model -> platform/forms "
       "is not in the design (window model may include cases, exact, pictures, platform/arguments, "
       "platform/graphics, and what they may include)"},
      {"the window model includes the view",
       {{"window/caselistmodel.cpp", "#include \"window/model.h\"\n#include \"window/Unit1.h\"\n"}},
       nochange,
       "window/Unit1.h:1: #include \"platform/forms.h\": the arrow window model -> platform/forms is "
       "not in the design (window model may include cases, exact, pictures, platform/arguments, "
       "platform/graphics, and what they may include) (window/Unit1.h is part of the model: "
       "window/caselistmodel.cpp includes it)"},
      {"a header of the model, named otherwise, includes the forms",
       {{"window/model.h", "#include \"window/state.h\"\n"},
        {"window/state.h", "#include <cstdint>\n#include \"platform/forms.h\"\n"}},
       nochange,
       "window/state.h:2: #include \"platform/forms.h\": the arrow window model -> platform/forms is "
       "not in the design (window model may include cases, exact, pictures, platform/arguments, "
       "platform/graphics, and what they may include) (window/state.h is part of the model: "
       "window/model.h includes it)"},
      {"a source built into the model's own target is the model, whatever its name",
       {{"window/state.cpp", "#include \"platform/forms.h\"\n"}},
       [](arrows::targets& b) { splitmodel(b, {"window/model.cpp", "window/state.cpp"}); },
       "window/state.cpp:1: #include \"platform/forms.h\": the arrow window model -> platform/forms "
       "is not in the design (window model may include cases, exact, pictures, platform/arguments, "
       "platform/graphics, and what they may include)"},
      {"with a target of its own, a model source must be built into it",
       {},
       [](arrows::targets& b) { splitmodel(b, {}); b["window"].sources.push_back("window/model.cpp"); },
       "window/model.cpp:1: is not built into target windowmodel of module window model (built into "
       "window)"},
      {"the view's target must link the model's",
       {},
       [](arrows::targets& b) {
         // splitmodel must run first, because it adds windowmodel to the lists that the next line
         // overwrites; the other way round the link would come back.
         splitmodel(b, {"window/model.cpp"});
         // The braces are assigned to interface and then copied to links, so both lose
         // windowmodel. platform is dropped as well but still arrives through engine's interface.
         b["window"].links = b["window"].interface = {"engine", "cases", "pictures", "exact", "forms"};
       },
       "window/Unit1.h:2: #include \"window/model.h\": target window does not link target windowmodel "
       "(window model)"},
      {"the window model includes Qt",
       {{"window/model.h", "#include <vector>\n#include <QString>\n"}},
       nochange,
       "window/model.h:2: #include <QString>: the arrow window model -> Qt is not in the design "
       "(only platform/forms may include Qt)"},
      {"the view includes Qt itself",
       {{"window/Unit1.cpp", "#include <QtWidgets/QWidget>\n"}},
       nochange,
       "window/Unit1.cpp:1: #include <QtWidgets/QWidget>: the arrow window view -> Qt is not in the "
       "design (only platform/forms may include Qt)"},
      {"the engine includes a layer above it",
       {{"engine/poly_unit.cpp", "#include \"engine/poly_unit.h\"\n\n  #  include \"cases/wkt.h\"\n"}},
       nochange,
       "engine/poly_unit.cpp:3: #include \"cases/wkt.h\": the arrow engine -> cases is not in the "
       "design (engine may include clock, and what they may include)"},
      {"the stepper includes the forms",
       {{"stepper/stepper.h", "#include \"platform/forms.h\"\n"}},
       nochange,
       "stepper/stepper.h:1: #include \"platform/forms.h\": the arrow stepper -> platform/forms is "
       "not in the design (stepper may include cases, exact, pictures, platform/arguments, and what "
       "they may include)"},
      {"pictures include the exact check",
       {{"pictures/picture.cpp", "#include \"exact/steperror.h\"\n"}},
       nochange,
       "pictures/picture.cpp:1: #include \"exact/steperror.h\": the arrow pictures -> exact is not "
       "in the design (pictures may include cases, and what they may include)"},
      {"the forms include the X client library",
       {{"platform/forms_form.cpp", "#include <xcb/xcb.h>\n"}},
       nochange,
       "platform/forms_form.cpp:1: #include <xcb/xcb.h>: the arrow platform/forms -> the X client "
       "library is not in the design (only platform/display may include the X client library)"},
      {"a product file includes GoogleTest",
       {{"cases/wkt.cpp", "#include <gtest/gtest.h>\n"}},
       nochange,
       "cases/wkt.cpp:1: #include <gtest/gtest.h>: the arrow cases -> GoogleTest is not in the "
       "design (only nothing may include GoogleTest)"},
      {"a product file includes a test's header",
       {{"cases/wkt.cpp", "#include \"tests/support/process.h\"\n"}},
       nochange,
       "cases/wkt.cpp:1: #include \"tests/support/process.h\": not a file of the product folders "
       "(name it from the source root)"},
      {"a header named from its own folder",
       {{"cases/wkt.cpp", "#include \"wkt.h\"\n"}},
       nochange,
       "cases/wkt.cpp:1: #include \"wkt.h\": not a file of the product folders (name it from the "
       "source root)"},
      {"a file in no module",
       {{"app/other.cpp", "int x;\n"}},
       nochange,
       "app/other.cpp:1: belongs to no module; add a row for it to the modules table"},
      {"an allowed arrow its target does not link",
       {},
       [](arrows::targets& b) { b["pictures"].links = {}; },
       "pictures/picture.h:1: #include \"cases/wkt.h\": target pictures does not link target cases "
       "(cases)"},
      {"a private link is not passed on",
       {},
       [](arrows::targets& b) { b["engine"].interface = {}; },
       "stepper/stepper.cpp:3: #include \"clock/clock_unit.h\": target stepper does not link target "
       "clock (clock)"},
      {"an allowed library its target does not link",
       {},
       [](arrows::targets& b) { b["exact"].links = {"engine"}; },
       "exact/steperror.cpp:2: #include <mpfr.h>: target exact does not link MPFR (PkgConfig::MPFR...)"},
      {"a link against the arrows",
       {},
       [](arrows::targets& b) { b["engine"].links.push_back("cases"); },
       "target engine links cases: no arrow of the design leads from engine to cases"},
      {"Qt linked outside the forms",
       {},
       [](arrows::targets& b) { b["window"].links.push_back("Qt6::Widgets"); },
       "target window links Qt6::Widgets: only the targets of platform/forms may link Qt"},
      {"a source built into another module's target",
       {},
       [](arrows::targets& b) {
         // Clearing engine's list first leaves cases as the only target that builds the file,
         // which is what the end of the expected fault says.
         b["engine"].sources = {};
         b["cases"].sources.push_back("engine/poly_unit.cpp");
       },
       "engine/poly_unit.cpp:1: is not built into target engine of module engine (built into cases)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    arrows::tree sources = goodtree();
    // A text replaces the whole file or adds a new one, so line numbers in the expected fault
    // count from the row's own text.
    for (const auto& [path, text] : c.files) sources[path] = text;
    arrows::targets build = goodbuild();
    c.build(build);
    const std::vector<std::string> faults = arrows::check(sources, build);
    EXPECT_NE(std::find(faults.begin(), faults.end(), c.fault), faults.end())
        << "want:\n  " << c.fault << "\ngot:\n" << lines(faults);
  }
}

}  // namespace
