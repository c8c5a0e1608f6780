// What the model's tests share: a sink that writes down every effect in
// order, and a fresh model for every test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/polygon.h"
#include "window/model.h"

namespace testmodel {

// Every effect as a line: "message: TEXT", "redraw", "table", "title",
// "origin from X Y".
class recorder : public model::effects {
 public:
  std::vector<std::string> said;
  void message(const std::string& text) override { said.push_back("message: " + text); }
  void redraw() override { said.push_back("redraw"); }
  void table() override { said.push_back("table"); }
  void title() override { said.push_back("title"); }
  void originmoved(model::origin from) override {
    said.push_back("origin from " + std::to_string(from.x) + " " + std::to_string(from.y));
  }
  void tablecleared() override { said.push_back("table cleared"); }
  void background() override { said.push_back("background"); }
  // The last message, "" for none.
  std::string last() const {
    for (auto it = said.rbegin(); it != said.rend(); ++it)
      if (it->rfind("message: ", 0) == 0) return it->substr(9);
    return std::string();
  }
};

class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    poly_unit::resetstate();
    model::reset();
  }
  void TearDown() override { model::reset(); }
  recorder fx;
};

// The point list becomes pts (slots above keep what they held).
inline void setlist(const std::vector<poly_unit::fpoint>& pts) {
  for (std::size_t i = 0; i < pts.size(); ++i) poly_unit::pointlist[static_cast<int>(i) + 1] = pts[i];
  poly_unit::pointcount = static_cast<std::uint8_t>(pts.size());
}

inline std::vector<poly_unit::fpoint> corners() {
  const poly_unit::slotpolygon p = poly_unit::currentpolygon();
  return std::vector<poly_unit::fpoint>(p.slots, p.slots + p.count);
}

inline poly_unit::slotpolygon polygonof(const std::vector<poly_unit::fpoint>& pts) {
  poly_unit::slotpolygon p;
  for (std::size_t i = 0; i < pts.size(); ++i) p.slots[i] = pts[i];
  p.count = static_cast<std::uint8_t>(pts.size());
  return p;
}

inline bool same(const std::vector<poly_unit::fpoint>& a, const std::vector<poly_unit::fpoint>& b) {
  return poly_unit::samecorners({a.data(), static_cast<std::uint32_t>(a.size())},
                                {b.data(), static_cast<std::uint32_t>(b.size())});
}

}  // namespace testmodel
