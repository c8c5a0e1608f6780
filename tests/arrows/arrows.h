// Which module may include which: the arrows of the design as a table, and a
// check of every product #include against it and against the links of the
// CMake targets. Inputs are plain data so that a test can hand it a made-up
// tree as well as the real one.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace arrows {

// One module: the files it holds (paths below the source root starting with
// `files`; the longest match wins) and the CMake target they are built into.
struct module {
  const char* name;
  const char* files;
  const char* target;
};

// One arrow of the design: `from` may include `to`, and everything `to` may
// include (the arrows are followed to the end).
struct arrow {
  const char* from;
  const char* to;
};

// Headers from outside the tree: an #include <...> whose name starts with
// `prefix` is allowed only in the modules named (empty: in every module),
// and its module's target must link a library whose name starts with `link`.
struct library {
  const char* what;
  const char* prefix;
  std::vector<std::string> modules;
  const char* link;
};

const std::vector<module>& modules();
const std::vector<arrow>& design();
const std::vector<library>& libraries();

// A CMake target as the build has it: its direct links, the links it passes
// on to what links it, and its source files (below the source root).
struct target {
  std::vector<std::string> links;
  std::vector<std::string> interface;
  std::vector<std::string> sources;
};
using targets = std::map<std::string, target>;
// A tree of sources: path below the root -> text.
using tree = std::map<std::string, std::string>;

// The faults, each one line "FILE:LINE: what is wrong"; empty when every
// include follows an arrow and every target links what its files include.
std::vector<std::string> check(const tree& sources, const targets& build);

// The real ones: every .h and .cpp under the product folders of root, and
// the targets file the build writes (lines "TARGET\tKIND\tITEM\tITEM...",
// KIND links, interface or sources, with absolute source paths).
tree readtree(const std::string& root);
targets readtargets(const std::string& file, const std::string& root);

}  // namespace arrows
