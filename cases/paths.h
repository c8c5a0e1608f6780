// Module cases: the parts of a file's path the programs show and use, in
// one place, on std::filesystem::path (POSIX: '/' separates).
#pragma once

#include <string>

namespace cases {

// The name part: "b.wkt" of "/a/b.wkt", "" of "/a/".
std::string filename(const std::string& path);
// The folder part: "/a" of "/a/b.wkt", "/" of "/b.wkt", "" of a bare name.
std::string foldername(const std::string& path);
// The name's extension in lower case, without the dot: "png" of "A.PNG";
// "" when the name has none or only starts with a dot (".png").
std::string extension(const std::string& path);
// A name for a temporary file beside path, for mkstemp: "/a/.b.wkt.XXXXXX",
// "./.b.wkt.XXXXXX" for a bare name.
std::string besidetemplate(const std::string& path);

}  // namespace cases
