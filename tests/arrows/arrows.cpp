#include "tests/arrows/arrows.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace arrows {

// The folders the programs are built from.
const char* const productfolders[] = {"app",   "window", "stepper", "pictures", "exact",
                                      "cases", "engine", "clock",   "platform"};

const std::vector<module>& modules() {
  // The window's files are the view, except for the model: every window
  // file whose name holds "model" or that is built into the model's own
  // target, and every window file those include (see windowmodel below).
  // The model's target is windowmodel where the build has one, else window.
  static const std::vector<module> table = {
      {"marendo", "app/main", "marendo"},
      {"marendo", "app/start", "marendostart"},
      {"marendo-step", "app/step.cpp", "marendo-step"},
      {"marendo-step", "app/stepmain", "marendostep"},
      {"window view", "window/", "window"},
      {"window model", "window/*model*", "windowmodel"},
      {"stepper", "stepper/", "stepper"},
      {"pictures", "pictures/", "pictures"},
      {"exact", "exact/", "exact"},
      {"cases", "cases/", "cases"},
      {"engine", "engine/", "engine"},
      {"clock", "clock/", "clock"},
      {"platform/runtime", "platform/runtime", "platform"},
      {"platform/graphics", "platform/graphics", "platform"},
      {"platform/arguments", "platform/arguments", "platform"},
      {"platform/display", "platform/display", "display"},
      {"platform/forms", "platform/forms", "forms"},
  };
  return table;
}

// app -> window view -> window model -> pictures, exact, cases -> engine ->
// clock -> platform, and app -> stepper -> the same; pictures -> cases. Of
// the platform, the forms stand above the rest and only the view and the
// program reach them.
const std::vector<arrow>& design() {
  static const std::vector<arrow> table = {
      {"marendo", "window view"},
      {"marendo-step", "stepper"},
      {"window view", "window model"},
      {"window view", "platform/forms"},
      {"window model", "pictures"},
      {"window model", "exact"},
      {"window model", "cases"},
      {"window model", "platform/graphics"},
      {"window model", "platform/arguments"},
      {"stepper", "pictures"},
      {"stepper", "exact"},
      {"stepper", "cases"},
      {"stepper", "platform/arguments"},
      {"pictures", "cases"},
      {"exact", "engine"},
      {"cases", "engine"},
      {"engine", "clock"},
      {"clock", "platform/runtime"},
      {"platform/forms", "platform/display"},
      {"platform/forms", "platform/graphics"},
      {"platform/forms", "platform/runtime"},
      {"platform/graphics", "platform/runtime"},
      {"platform/arguments", "platform/runtime"},
  };
  return table;
}

// Only the forms include Qt, only the display the X client library, only the
// exact check MPFR, and no product file the test framework.
const std::vector<library>& libraries() {
  static const std::vector<library> table = {
      {"Qt", "Q", {"platform/forms"}, "Qt6::"},
      {"the X client library", "xcb/", {"platform/display"}, "PkgConfig::XCB"},
      {"MPFR", "mpfr.h", {"exact"}, "PkgConfig::MPFR"},
      {"GoogleTest", "gtest/", {}, "GTest::"},
      {"GoogleTest", "gmock/", {}, "GTest::"},
  };
  return table;
}

namespace {

bool startswith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

std::string join(const std::set<std::string>& names) {
  std::string s;
  for (const std::string& n : names) s += (s.empty() ? "" : ", ") + n;
  return s.empty() ? "nothing" : s;
}

const char* const modelrow = "window/*model*";
const char* const modeltarget = "windowmodel";

// The target a module's files are built into: the window model's is the
// window's own while the build has no target of its own for it.
std::string targetof(const module& m, const targets& build) {
  if (std::string(m.files) == modelrow && !build.count(modeltarget)) return "window";
  return m.target;
}

const module& row(const char* files) {
  for (const module& m : modules())
    if (std::string(m.files) == files) return m;
  throw std::logic_error(std::string("no row for ") + files);
}

struct include {
  int line;
  bool quoted;  // "..." rather than <...>
  std::string name;
};

std::vector<include> includes(const std::string& text) {
  static const std::regex directive(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<include> out;
  std::istringstream in(text);
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    ++n;
    std::smatch m;
    if (std::regex_search(line, m, directive)) out.push_back({n, m[1] == "\"", m[2]});
  }
  return out;
}

// The window model's files, each with the model file that includes it (""
// for the files named for it or built into its target): what the model is
// made of.
std::map<std::string, std::string> windowmodel(const tree& sources, const targets& build) {
  std::map<std::string, std::string> model;
  std::vector<std::string> todo;
  std::set<std::string> built;
  if (const auto t = build.find(modeltarget); t != build.end())
    built.insert(t->second.sources.begin(), t->second.sources.end());
  for (const auto& [path, text] : sources)
    if (startswith(path, "window/") && (path.find("model") != std::string::npos || built.count(path))) {
      model[path] = "";
      todo.push_back(path);
    }
  while (!todo.empty()) {
    const std::string path = todo.back();
    todo.pop_back();
    for (const include& inc : includes(sources.at(path)))
      if (inc.quoted && startswith(inc.name, "window/") && sources.count(inc.name) &&
          model.emplace(inc.name, path).second)
        todo.push_back(inc.name);
  }
  return model;
}

// The module a file belongs to (the longest matching row); nullptr for none.
const module* moduleof(const std::string& path, const std::map<std::string, std::string>& model) {
  if (model.count(path)) return &row(modelrow);
  const module* best = nullptr;
  for (const module& m : modules())
    if (startswith(path, m.files) && (!best || std::string(m.files).size() > std::string(best->files).size()))
      best = &m;
  return best;
}

bool inproduct(const std::string& path) {
  for (const char* f : productfolders)
    if (startswith(path, std::string(f) + "/")) return true;
  return false;
}

// Every module `from` may include, itself included.
std::set<std::string> reach(const std::string& from) {
  std::set<std::string> seen = {from};
  std::vector<std::string> todo = {from};
  while (!todo.empty()) {
    const std::string m = todo.back();
    todo.pop_back();
    for (const arrow& a : design())
      if (m == a.from && seen.insert(a.to).second) todo.push_back(a.to);
  }
  return seen;
}

// The design's arrows leaving a module, for the failure message.
std::set<std::string> outgoing(const std::string& from) {
  std::set<std::string> to;
  for (const arrow& a : design())
    if (from == a.from) to.insert(a.to);
  return to;
}

// What a target's files can use: itself, what it links, and what those pass on.
std::set<std::string> linked(const std::string& name, const targets& build) {
  std::set<std::string> seen = {name};
  std::vector<std::string> todo;
  const auto t = build.find(name);
  if (t == build.end()) return seen;
  for (const std::string& l : t->second.links)
    if (seen.insert(l).second) todo.push_back(l);
  while (!todo.empty()) {
    const std::string n = todo.back();
    todo.pop_back();
    const auto u = build.find(n);
    if (u == build.end()) continue;
    for (const std::string& l : u->second.interface)
      if (seen.insert(l).second) todo.push_back(l);
  }
  return seen;
}

const library* libraryof(const std::string& header) {
  for (const library& l : libraries())
    if (startswith(header, l.prefix)) return &l;
  return nullptr;
}

}  // namespace

std::vector<std::string> check(const tree& sources, const targets& build) {
  std::vector<std::string> faults;
  const std::map<std::string, std::string> model = windowmodel(sources, build);
  for (const auto& [path, text] : sources) {
    const module* from = moduleof(path, model);
    // A view file the model includes: say by way of which.
    const auto via = model.find(path);
    const std::string by = via == model.end() || via->second.empty()
                               ? ""
                               : " (" + path + " is part of the model: " + via->second + " includes it)";
    if (!from) {
      faults.push_back(path + ":1: belongs to no module; add a row for it to the modules table");
      continue;
    }
    const std::set<std::string> may = reach(from->name);
    const std::set<std::string> uses = linked(targetof(*from, build), build);
    for (const include& inc : includes(text)) {
      const std::string where = path + ":" + std::to_string(inc.line) + ": #include " +
                                (inc.quoted ? "\"" + inc.name + "\"" : "<" + inc.name + ">") + ": ";
      if (!inc.quoted) {
        const library* lib = libraryof(inc.name);
        if (!lib) continue;
        if (std::find(lib->modules.begin(), lib->modules.end(), from->name) == lib->modules.end()) {
          std::set<std::string> only(lib->modules.begin(), lib->modules.end());
          faults.push_back(where + "the arrow " + from->name + " -> " + lib->what +
                           " is not in the design (only " + join(only) + " may include " +
                           lib->what + ")" + by);
          continue;
        }
        if (std::none_of(uses.begin(), uses.end(),
                         [&](const std::string& u) { return startswith(u, lib->link); }))
          faults.push_back(where + "target " + targetof(*from, build) + " does not link " + lib->what + " (" +
                           lib->link + "...)");
        continue;
      }
      if (!inproduct(inc.name) || !sources.count(inc.name)) {
        faults.push_back(where + "not a file of the product folders (name it from the source root)");
        continue;
      }
      const module* to = moduleof(inc.name, model);
      if (!to) continue;  // said once, for that file itself
      if (!may.count(to->name)) {
        faults.push_back(where + "the arrow " + from->name + " -> " + to->name +
                         " is not in the design (" + from->name + " may include " +
                         join(outgoing(from->name)) + ", and what they may include)" + by);
        continue;
      }
      if (!uses.count(targetof(*to, build)))
        faults.push_back(where + "target " + targetof(*from, build) + " does not link target " + targetof(*to, build) +
                         " (" + to->name + ")");
    }
  }

  // The build's side: each product source is built into its module's target,
  // and each link between product targets follows an arrow.
  std::map<std::string, std::set<std::string>> builtinto;
  for (const auto& [name, t] : build)
    for (const std::string& s : t.sources)
      if (inproduct(s)) builtinto[s].insert(name);
  for (const auto& [path, text] : sources) {
    const module* m = moduleof(path, model);
    if (!m || path.size() < 4 || path.compare(path.size() - 4, 4, ".cpp") != 0) continue;
    const std::set<std::string>& into = builtinto[path];
    if (!into.count(targetof(*m, build)))
      faults.push_back(path + ":1: is not built into target " + targetof(*m, build) + " of module " + m->name +
                       " (built into " + join(into) + ")");
  }
  std::map<std::string, std::set<std::string>> modulesof;  // target -> its modules
  for (const module& m : modules()) modulesof[targetof(m, build)].insert(m.name);
  for (const auto& [name, t] : build) {
    if (!modulesof.count(name)) continue;
    std::set<std::string> may;  // the targets of every module its modules may include
    for (const std::string& m : modulesof[name])
      for (const std::string& r : reach(m))
        for (const module& mm : modules())
          if (r == mm.name) may.insert(targetof(mm, build));
    for (const std::string& l : t.links) {
      if (modulesof.count(l) && !may.count(l))
        faults.push_back("target " + name + " links " + l + ": no arrow of the design leads from " +
                         join(modulesof[name]) + " to " + join(modulesof[l]));
      for (const library& lib : libraries()) {
        if (!startswith(l, lib.link)) continue;
        bool allowed = false;
        for (const std::string& m : lib.modules) allowed = allowed || modulesof[name].count(m);
        if (!allowed)
          faults.push_back("target " + name + " links " + l + ": only the targets of " +
                           join(std::set<std::string>(lib.modules.begin(), lib.modules.end())) +
                           " may link " + lib.what);
      }
    }
  }
  return faults;
}

tree readtree(const std::string& root) {
  namespace fs = std::filesystem;
  tree out;
  for (const char* folder : productfolders) {
    const fs::path top = fs::path(root) / folder;
    if (!fs::is_directory(top)) continue;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(top)) {
      const std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
      std::ifstream in(e.path(), std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      out[e.path().lexically_relative(root).generic_string()] = text.str();
    }
  }
  return out;
}

targets readtargets(const std::string& file, const std::string& root) {
  namespace fs = std::filesystem;
  targets out;
  std::map<std::string, std::string> dirs;  // target -> the folder its relative sources are in
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> words;
    std::istringstream s(line);
    for (std::string w; std::getline(s, w, '\t');)
      if (!w.empty()) words.push_back(w);
    if (words.size() < 2) continue;
    target& t = out[words[0]];
    for (std::size_t i = 2; i < words.size(); ++i) {
      std::string w = words[i];
      if (words[1] == "dir") {
        dirs[words[0]] = w;
      } else if (words[1] == "sources") {
        t.sources.push_back(w);
      } else if (words[1] == "links") {
        t.links.push_back(w);
      } else if (words[1] == "interface") {
        t.interface.push_back(w);
      }
    }
  }
  for (auto& [name, t] : out)
    for (std::string& s : t.sources) {
      fs::path p(s);
      if (!p.is_absolute()) p = fs::path(dirs[name]) / p;
      s = p.lexically_normal().lexically_relative(root).generic_string();
    }
  return out;
}

}  // namespace arrows
