// The parts of a path the programs show and use.
#include "cases/paths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(paths, name_folder_extension_and_the_temporary_beside) {
  struct Case {
    const char* path;
    const char* name;
    const char* folder;
    const char* extension;
    const char* temporary;
  };
  const Case cases[] = {
      {"/a/b.wkt", "b.wkt", "/a", "wkt", "/a/.b.wkt.XXXXXX"},
      {"/b.wkt", "b.wkt", "/", "wkt", "/.b.wkt.XXXXXX"},
      {"b.wkt", "b.wkt", "", "wkt", "./.b.wkt.XXXXXX"},
      {"sub/Shot.PNG", "Shot.PNG", "sub", "png", "sub/.Shot.PNG.XXXXXX"},
      {"a/b.tar.SvG", "b.tar.SvG", "a", "svg", "a/.b.tar.SvG.XXXXXX"},
      {"a/.png", ".png", "a", "", "a/..png.XXXXXX"},
      {"a/name.", "name.", "a", "", "a/.name..XXXXXX"},
      {"a/noext", "noext", "a", "", "a/.noext.XXXXXX"},
      {"with space/c d.wkt", "c d.wkt", "with space", "wkt", "with space/.c d.wkt.XXXXXX"},
      {"a.dir/file", "file", "a.dir", "", "a.dir/.file.XXXXXX"},
      {"", "", "", "", "./..XXXXXX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(cases::filename(c.path), c.name);
    EXPECT_EQ(cases::foldername(c.path), c.folder);
    EXPECT_EQ(cases::extension(c.path), c.extension);
    EXPECT_EQ(cases::besidetemplate(c.path), c.temporary);
  }
}

}  // namespace
