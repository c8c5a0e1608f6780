// Edges that a step turned round, decided exactly: the real engine's steps
// on rings with short edges, and hand-made pairs at the edge of rounding.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/poly_unit.h"
#include "exact/turnround.h"

namespace {

using poly_unit::fpoint;

std::vector<fpoint> step(const std::vector<fpoint>& ring, bool expand) {
  poly_unit::resetstate();
  for (std::size_t i = 0; i < ring.size(); ++i) poly_unit::pointlist[static_cast<int>(i) + 1] = ring[i];
  poly_unit::pointcount = static_cast<std::uint8_t>(ring.size());
  poly_unit::offsetstep(expand);
  EXPECT_EQ(poly_unit::polystatus, poly_unit::status_ok);
  std::vector<fpoint> after(poly_unit::pointlist.data(), poly_unit::pointlist.data() + ring.size());
  poly_unit::resetstate();
  return after;
}

TEST(turned_edges, a_short_chamfer_runs_back_when_the_ring_shrinks) {
  // A block whose corner (4, 2) is cut by an edge 0.014 long: each of its
  // two corners turns by 45 degrees, so a shrink by 0.025 shortens it by
  // about 0.0207 and its corners pass each other. An expand lengthens it.
  const std::vector<fpoint> ring = {{0, 0}, {4, 0}, {4, 1.99f}, {3.99f, 2}, {0, 2}, {0, 0}};
  const std::vector<fpoint> shrunk = step(ring, false);
  EXPECT_EQ(exact::turnededges(ring.data(), shrunk.data(), 6), std::vector<std::uint32_t>{3});
  const std::vector<fpoint> grown = step(ring, true);
  EXPECT_TRUE(exact::turnededges(ring.data(), grown.data(), 6).empty());
}

TEST(turned_edges, a_plain_square_turns_none_either_way) {
  const std::vector<fpoint> ring = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  for (bool expand : {false, true}) {
    const std::vector<fpoint> after = step(ring, expand);
    EXPECT_TRUE(exact::turnededges(ring.data(), after.data(), 5).empty());
  }
}

TEST(turned_edges, the_sign_is_exact_where_rounding_would_hide_it) {
  // Edge 1 before: from (0, 0) to (1, 1e-30); after: from (0, 0) to (-1e-30,
  // 1): a dot product of -1e-30 + 1e-30 = 0 is not negative; a tiny lean
  // the other way is.
  const std::vector<fpoint> before = {{0, 0}, {1, 1e-30f}};
  const std::vector<fpoint> level = {{0, 0}, {-1e-30f, 1}};
  const std::vector<fpoint> back = {{0, 0}, {-1.0000001e-30f, 1}};
  EXPECT_TRUE(exact::turnededges(before.data(), level.data(), 2).empty());
  EXPECT_EQ(exact::turnededges(before.data(), back.data(), 2), std::vector<std::uint32_t>{1});
  EXPECT_EQ(exact::turnedlines({2, 5}),
            "  exact: edge 2 turned round in this step; a true buffer drops a corner here\n"
            "  exact: edge 5 turned round in this step; a true buffer drops a corner here\n");
}

}  // namespace
