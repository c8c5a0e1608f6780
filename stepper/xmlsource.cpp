// The XML test files through expat: the input goes to the parser a piece at
// a time, and each <a> or <b> that closes becomes a geometry (or refusal)
// in the queue that next() empties; nothing but the open element's text
// and the case's description is held.
#include "stepper/xmlsource.h"

#include <algorithm>
#include <expat.h>

#include <cstring>
#include <deque>
#include <string_view>
#include <utility>
#include <vector>

#include "stepper/readerbase.h"
#include "stepper/rings.h"
#include "stepper/wkb.h"

namespace stepper::readers {

namespace {

// The pieces the parser is given: large enough that the parser's calls
// cost nothing beside the text, small enough that the geometries of one
// piece queued at once stay few.
constexpr std::size_t piecebytes = 64 * 1024;

// A description is shown, not parsed: longer ones are cut there.
constexpr std::size_t maxdescbytes = 4096;

// true iff the text is hex digits, with blanks around them only.
bool ishextext(std::string_view s) {
  const std::string_view digits = trimmed(s);
  return !digits.empty() && std::all_of(digits.begin(), digits.end(), ishexdigit);
}

class xmlsource : public source {
 public:
  xmlsource(std::istream& in, std::string name, const sourceoptions& o, std::string first)
      : in_(in, std::move(first)), name_(std::move(name)), o_(o), limit_(maxgeometrybytes(o)),
        piece_(piecebytes) {
    parser_ = XML_ParserCreate(nullptr);
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, &xmlsource::onstart, &xmlsource::onend);
    XML_SetCharacterDataHandler(parser_, &xmlsource::ontext);
  }
  ~xmlsource() override { XML_ParserFree(parser_); }
  xmlsource(const xmlsource&) = delete;
  xmlsource& operator=(const xmlsource&) = delete;

  bool next(sourceitem& item) override {
    while (pending_.empty()) {
      if (done_) return false;
      feed();
    }
    item = std::move(pending_.front());
    pending_.pop_front();
    if (!item.ok) status_ = statusbadinput;
    return true;
  }

 private:
  XML_Parser parser_ = nullptr;
  input in_;
  std::string name_;
  sourceoptions o_;
  std::size_t limit_;
  std::vector<char> piece_;
  std::deque<sourceitem> pending_;
  bool done_ = false;

  int depth_ = 0;      // of the element open now
  int casedepth_ = 0;  // of the <case> open, 0 when none
  long long case_ = 0;
  int descdepth_ = 0;  // of its <desc> open, 0 when none
  std::string desc_;
  int geometrydepth_ = 0;  // of its <a> or <b> open, 0 when none
  char geometryname_ = 'a';
  std::string text_;
  textat elementat_;   // where the <a> or <b> starts
  textat textat_;      // where its text starts
  bool hastext_ = false;
  bool toolarge_ = false;
  bool external_ = false;

  textat here() const {
    return textat{static_cast<long long>(XML_GetCurrentLineNumber(parser_)),
                  static_cast<long long>(XML_GetCurrentColumnNumber(parser_)) + 1};
  }

  // One piece of the input to the parser; at the end, the end.
  void feed() {
    const std::size_t got = in_.read(piece_.data(), piece_.size());
    const bool last = got == 0;
    if (XML_Parse(parser_, piece_.data(), static_cast<int>(got), last ? XML_TRUE : XML_FALSE) ==
        XML_STATUS_ERROR) {
      const XML_Error code = XML_GetErrorCode(parser_);
      const char* const what = XML_ErrorString(code);
      parsed p = refusedat(std::string(last ? "the XML is cut short: " : "badly formed XML: ") +
                               (what ? what : "error"),
                           here());
      additems(std::move(p), name_, "", pending_);
      pending_.back().fatal = true;
      done_ = true;
      return;
    }
    if (last) done_ = true;
  }

  static void XMLCALL onstart(void* self, const XML_Char* name, const XML_Char** attributes) {
    static_cast<xmlsource*>(self)->start(name, attributes);
  }
  static void XMLCALL onend(void* self, const XML_Char* name) { static_cast<xmlsource*>(self)->end(name); }
  static void XMLCALL ontext(void* self, const XML_Char* s, int len) {
    static_cast<xmlsource*>(self)->text(std::string_view(s, static_cast<std::size_t>(len)));
  }

  void start(std::string_view name, const XML_Char** attributes) {
    ++depth_;
    if (casedepth_ == 0) {
      if (name == "case") {
        casedepth_ = depth_;
        ++case_;
        desc_.clear();
      }
      return;
    }
    if (depth_ != casedepth_ + 1) return;
    if (name == "desc") {
      descdepth_ = depth_;
      desc_.clear();
    } else if (name == "a" || name == "b") {
      geometrydepth_ = depth_;
      geometryname_ = name[0];
      text_.clear();
      elementat_ = here();
      hastext_ = toolarge_ = external_ = false;
      for (const XML_Char** a = attributes; a && *a; a += 2)
        if (std::strcmp(a[0], "file") == 0) external_ = true;
    }
  }

  void text(std::string_view s) {
    if (geometrydepth_ != 0 && depth_ == geometrydepth_) {
      if (!hastext_) textat_ = here();
      hastext_ = true;
      if (text_.size() + s.size() > limit_)
        toolarge_ = true;
      else if (!toolarge_)
        text_.append(s);
    } else if (descdepth_ != 0 && depth_ == descdepth_) {
      desc_.append(s.substr(0, maxdescbytes - std::min(maxdescbytes, desc_.size())));
    }
  }

  void end(std::string_view name) {
    (void)name;
    if (depth_ == geometrydepth_) {
      geometry();
      geometrydepth_ = 0;
    } else if (depth_ == descdepth_) {
      desc_ = std::string(trimmed(desc_));
      descdepth_ = 0;
    } else if (depth_ == casedepth_) {
      casedepth_ = 0;
      desc_.clear();
    }
    --depth_;
  }

  void geometry() {
    const std::string place = name_ + ":case " + std::to_string(case_) + " " + geometryname_;
    parsed p;
    if (external_)
      p = refusedat("a geometry in another file is not read", elementat_);
    else if (toolarge_)
      p = refusedat("the geometry's text is longer than " + std::to_string(limit_) + " bytes", textat_);
    else if (!hastext_)
      p = refusedat("the text holds no geometry", elementat_);
    else if (ishextext(text_))
      p = readhexwkb(text_, textat_, o_);
    else
      p = readwkttext(text_, textat_, o_);
    additems(std::move(p), place, desc_, pending_);
  }
};

}  // namespace

std::unique_ptr<source> openxml(std::istream& in, const std::string& name, const sourceoptions& o,
                                std::string first) {
  return std::make_unique<xmlsource>(in, name, o, std::move(first));
}

}  // namespace stepper::readers
