// The Border gizmo: its parameters, its stored chunks (with "BR Shift" under 0x8003 and
// "BL Shift" under 0x8002) and what evaluate caches.
#include "FxTestSupport.h"

#include "BorderGizmoC.h"
#include "params/IntParameterC.h"
#include "params/Vector2ParameterC.h"

#include <gtest/gtest.h>

TEST(BorderGizmo, ParametersAreThoseOfTheTable)
{
  BorderGizmoC gizmo;
  EXPECT_STREQ(gizmo.get_name(), "Border");
  ASSERT_EQ(gizmo.get_parameter_count(), 7);
  EXPECT_EQ(gizmo.get_parameter(7), nullptr);
  // Expected per id: name, type code, style and chunk id. BR Shift (id 5) and BL Shift (id 6) take
  // 0x8003 and 0x8002, the reverse of their id order.
  const struct {
    const char* name;
    int type;
    uint32_t style;
    uint32_t chunk;
  } rows[] = {{"Border", 1, 2, 0x5000},   {"Color", 5, 0x10, 0x3000},   {"Size", 1, 1, 0x7000},
              {"UL Shift", 3, 1, 0x8000}, {"UR Shift", 3, 1, 0x8001}, {"BR Shift", 3, 1, 0x8003},
              {"BL Shift", 3, 1, 0x8002}};
  for (int id = 0; id < 7; ++id) {
    ParameterC* p = gizmo.get_parameter(id);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->get_id(), id);
    EXPECT_STREQ(p->get_name(), rows[id].name);
    EXPECT_EQ(p->get_type(), rows[id].type);
    EXPECT_EQ(p->get_style(), rows[id].style);
    EXPECT_EQ(BorderGizmoC::get_chunk_id(id), rows[id].chunk);
    // Every parameter must carry the animatable flag.
    EXPECT_TRUE(p->get_flags() & PARAM_ANIMATABLE);
  }
  IntParameterC* size = static_cast<IntParameterC*>(gizmo.get_parameter(BorderGizmoC::SIZE));
  EXPECT_EQ(size->get_value(0), 2);
  EXPECT_EQ(size->get_min(), 0);
  EXPECT_EQ(size->get_max(), 10000);
  IntParameterC* border = static_cast<IntParameterC*>(gizmo.get_parameter(BorderGizmoC::BORDER));
  ASSERT_EQ(border->get_label_count(), 2);
  EXPECT_STREQ(border->get_label_name(0), "Disabled");
  EXPECT_STREQ(border->get_label_name(1), "Enabled");
}

TEST(BorderGizmo, StoresShiftsUnderTheirOwnChunksAndLoadsThemBack)
{
  BorderGizmoC gizmo;
  set_int(&gizmo, BorderGizmoC::BORDER, 1);
  set_int(&gizmo, BorderGizmoC::SIZE, 7);
  set_color(&gizmo, BorderGizmoC::COLOR, 1.0f, 0.5f, 0.0f, 1.0f);
  set_vec2(&gizmo, BorderGizmoC::UL_SHIFT, 1, 2);
  set_vec2(&gizmo, BorderGizmoC::UR_SHIFT, 3, 4);
  set_vec2(&gizmo, BorderGizmoC::BR_SHIFT, 5, 6);
  set_vec2(&gizmo, BorderGizmoC::BL_SHIFT, 7, 8);
  const FxBytes document = save_one_chunk(gizmo);

  const auto chunks = one_chunk_children(document);
  // Saving follows chunk id, not parameter id, so BL Shift's 0x8002 precedes BR Shift's 0x8003;
  // every child is paired with 2.
  const uint32_t order[] = {0x1000, 0x5000, 0x3000, 0x7000, 0x8000, 0x8001, 0x8002, 0x8003};
  ASSERT_EQ(chunks.size(), 8u);
  for (size_t i = 0; i < chunks.size(); ++i) {
    EXPECT_EQ(chunks[i].first, order[i]);
    EXPECT_EQ(chunks[i].second, 2u);
  }
  // 0x8003 holds "BR Shift", 0x8002 "BL Shift".
  Vector2ParameterC probe;
  // Each shift chunk loads alone into a bare Vector2ParameterC, which shows which value it holds.
  ASSERT_EQ(load_one_chunk(probe, child_document(document, 0x8003)), 0);
  EXPECT_TRUE(probe.get_value(0) == Vec2C(5, 6));
  ASSERT_EQ(load_one_chunk(probe, child_document(document, 0x8002)), 0);
  EXPECT_TRUE(probe.get_value(0) == Vec2C(7, 8));

  BorderGizmoC loaded;
  ASSERT_EQ(load_one_chunk(loaded, document), 0);
  // evaluate fills the cached values that is_enabled, get_size, get_color and get_shift return, so
  // it must follow the load.
  loaded.evaluate(0);
  EXPECT_TRUE(loaded.is_enabled());
  EXPECT_EQ(loaded.get_size(), 7);
  EXPECT_TRUE(loaded.get_color() == RgbaC(1.0f, 0.5f, 0.0f, 1.0f));
  // Corner order: bottom-left, bottom-right, top-right, top-left.
  EXPECT_TRUE(loaded.get_shift(0) == Vec2C(7, 8));
  EXPECT_TRUE(loaded.get_shift(1) == Vec2C(5, 6));
  EXPECT_TRUE(loaded.get_shift(2) == Vec2C(3, 4));
  EXPECT_TRUE(loaded.get_shift(3) == Vec2C(1, 2));
}

TEST(BorderGizmo, DisabledEvaluationKeepsEarlierValues)
{
  BorderGizmoC gizmo;
  set_int(&gizmo, BorderGizmoC::BORDER, 1);
  set_int(&gizmo, BorderGizmoC::SIZE, 9);
  gizmo.evaluate(0);
  EXPECT_EQ(gizmo.get_size(), 9);
  set_int(&gizmo, BorderGizmoC::BORDER, 0);
  set_int(&gizmo, BorderGizmoC::SIZE, 3);
  // With Border off, evaluate keeps its cache: size stays 9 although the parameter now holds 3,
  // while is_enabled still turns false.
  gizmo.evaluate(0);
  EXPECT_FALSE(gizmo.is_enabled());
  EXPECT_EQ(gizmo.get_size(), 9);
}
