/*
 * Tests the composition: its defaults, a save-and-load round trip, the label rule for equal times,
 * layers with no header part, evaluation order and local times, copy versus clone, and effect
 * initialization. save writes the composition inside a 0x2000 chunk to a memory stream with no
 * signature. load opens those bytes and hands CompositionC::load a reader that is already inside
 * that chunk. Effects are TestEffectC objects, and their evaluations are logged in g_eval_log.
 */
#include "LoaderTestClasses.h"

#include "anim/ActiveSpanC.h"
#include "anim/AnimKeyC.h"
#include "composition/CompositionC.h"
#include "composition/LayerTrackC.h"
#include "registry/ClassRegistryC.h"
#include "time/TimeBaseC.h"

#include <gtest/gtest.h>

namespace {

ActiveSpanC* span_of(LayerTrackC* l)
{
  return l->get_time_segment();
}

std::vector<uint8_t> save(CompositionC& c)
{
  ChunkWriterC w;
  // No signature on either side: the data begins directly with the 0x2000 chunk header.
  w.open_memory(nullptr, 0);
  w.begin_chunk(0x2000, 1);
  c.save(&w);
  w.end_chunk();
  return w.get_data();
}

int load(CompositionC& c, const std::vector<uint8_t>& data, ClassRegistryC* registry)
{
  // The registry lets load create effects from their class idents; a null registry works when the
  // stream holds no effects, as in the label test.
  ChunkReaderC r(registry);
  // -1 marks a failed open, so it cannot be mistaken for a result from CompositionC::load.
  if (r.open_memory(data.data(), static_cast<int>(data.size()), nullptr, 0) != 0 || r.open_chunk() != 0)
    return -1;
  return c.load(&r);
}

// The offset is set before the keys, so from and to are absolute times that the span stores
// relative to the offset.
TestEffectC* effect(const char* name, int from, int to, int offset = 0)
{
  TestEffectC* e = new TestEffectC();
  e->set_name(name);
  e->get_time_segment()->set_offset(offset);
  e->get_time_segment()->add_key(from);
  e->get_time_segment()->add_key(to);
  return e;
}

} // namespace

TEST(Composition, DefaultsAndRoundTrip)
{
  CompositionC c;
  EXPECT_EQ(c.get_beats_per_minute(), 120);
  EXPECT_EQ(c.get_time_setting_a(), 2);
  // The constructor flag changes the default of time_setting_a from 2 to 8.
  EXPECT_EQ(CompositionC(true).get_time_setting_a(), 8);
  EXPECT_EQ(c.get_end_time(), 20480);
  EXPECT_EQ(c.get_layout_width(), 640);

  c.set_name(std::string(300, 'n'));
  c.set_timing(140, 2, 8, 3);
  c.set_end_time(12345);
  c.set_layout(800, 600);
  c.set_layout_setting(7);
  c.set_layout_color(RgbaC(0.1f, 0.2f, 0.3f, 1.0f));
  c.add_label(2048, "drop");
  c.add_label(1024, "intro");
  c.add_label(2048, "drop again"); // same time: replaces
  LayerTrackC* layer = new LayerTrackC(&c);
  layer->set_name("80 logos");
  layer->set_flags(0x1c);
  span_of(layer)->set_offset(9216);
  span_of(layer)->add_key(0);   // absolute times: stored relative to the offset
  span_of(layer)->add_key(119424);
  c.add_layer(layer);
  layer->add_effect(effect("c", 0, 10));
  layer->add_effect(effect("b", 0, 10));
  layer->add_effect(effect("a", 0, 10));

  ClassRegistryC registry;
  registry.register_class(&test_effect_desc());
  CompositionC loaded;
  ASSERT_EQ(load(loaded, save(c), &registry), 0);
  // The 300-character name comes back cut to 255 characters.
  EXPECT_EQ(std::string(loaded.get_name()), std::string(255, 'n'));
  EXPECT_EQ(loaded.get_beats_per_minute(), 140);
  EXPECT_EQ(loaded.get_beat_divisions(), 2);
  EXPECT_EQ(loaded.get_time_setting_a(), 8);
  EXPECT_EQ(loaded.get_time_setting_b(), 3);
  EXPECT_EQ(loaded.get_end_time(), 12345);
  EXPECT_EQ(loaded.get_layout_width(), 800);
  EXPECT_EQ(loaded.get_layout_height(), 600);
  EXPECT_EQ(loaded.get_layout_setting(), 7);
  EXPECT_EQ(loaded.get_layout_color(), RgbaC(0.1f, 0.2f, 0.3f, 1.0f));
  // Two labels remain, ordered by time: "intro" at 1024 first, then the replaced "drop again" at
  // 2048.
  ASSERT_EQ(loaded.get_label_count(), 2);
  EXPECT_EQ(loaded.get_label_time(0), 1024);
  EXPECT_STREQ(loaded.get_label_name(1), "drop again");

  ASSERT_EQ(loaded.get_layer_count(), 1);
  LayerTrackC* l = loaded.get_layer(0);
  EXPECT_STREQ(l->get_name(), "80 logos");
  EXPECT_EQ(l->get_flags(), 0x1c);
  EXPECT_EQ(span_of(l)->get_offset(), 9216);
  // Keys come back relative to the offset: 0 - 9216 = -9216 and 119424 - 9216 = 110208; is_active
  // takes absolute times, so the layer is active on [0, 119424).
  EXPECT_EQ(span_of(l)->get_key(0)->get_time(), -9216);
  EXPECT_EQ(span_of(l)->get_key(1)->get_time(), 110208);
  EXPECT_TRUE(span_of(l)->is_active(0));
  EXPECT_TRUE(span_of(l)->is_active(9216 + 110208 - 1));
  EXPECT_FALSE(span_of(l)->is_active(9216 + 110208));
  ASSERT_EQ(l->get_effect_count(), 3);
  EXPECT_STREQ(l->get_effect(0)->get_name(), "a");
  // The effects were added as c, b, a; after the round trip the last one added, a, is at index 0
  // and c is at index 2.
  EXPECT_STREQ(l->get_effect(2)->get_name(), "c");

  // Saving what was loaded gives the same bytes.
  EXPECT_EQ(save(loaded), save(c));
}

TEST(Composition, LabelsWithTheSameTimeInTheStreamKeepTheLast)
{
  ChunkWriterC w;
  w.open_memory(nullptr, 0);
  w.begin_chunk(0x2000, 1);
  for (const char* name : {"first", "second"}) {
    w.begin_chunk(0x3000, 1);
    w.write_string(name);
    w.write_i32(500);
    w.end_chunk();
  }
  w.end_chunk();
  CompositionC c;
  // No registry is needed here because the stream holds only labels; two 0x3000 chunks at time 500
  // leave a single label, the later one.
  ASSERT_EQ(load(c, w.get_data(), nullptr), 0);
  ASSERT_EQ(c.get_label_count(), 1);
  EXPECT_STREQ(c.get_label_name(0), "second");
}

TEST(Composition, LayerWithoutHeaderIsNeverDrawn)
{
  ChunkWriterC w;
  w.open_memory(nullptr, 0);
  w.begin_chunk(0x2000, 1);
  w.begin_chunk(0x2000, 1); // a layer with no 0x1000 part
  w.end_chunk();
  w.end_chunk();
  CompositionC c;
  ASSERT_EQ(load(c, w.get_data(), nullptr), 0);
  ASSERT_EQ(c.get_layer_count(), 1);
  // A layer chunk with no header part still becomes a layer, with an empty name and no keys.
  EXPECT_STREQ(c.get_layer(0)->get_name(), "");
  EXPECT_EQ(span_of(c.get_layer(0))->get_key_count(), 0);
  g_eval_log.clear();
  c.eval_layers(0, nullptr, nullptr);
  EXPECT_TRUE(g_eval_log.empty());
}

TEST(Composition, DrawingOrderAndLocalTimes)
{
  CompositionC c;
  // Layer 0 (top) and layer 1; each with two effects. Layer 1 has offset 100.
  LayerTrackC* top = new LayerTrackC(&c);
  span_of(top)->add_key(0);
  span_of(top)->add_key(1000);
  c.add_layer(top);
  LayerTrackC* bottom = new LayerTrackC(&c);
  span_of(bottom)->set_offset(100);
  span_of(bottom)->add_key(100);
  span_of(bottom)->add_key(1100);
  c.add_layer(bottom);
  LayerTrackC* off = new LayerTrackC(&c);
  span_of(off)->add_key(5000);
  span_of(off)->add_key(6000);
  off->add_effect(effect("never", 0, 10000));
  c.add_layer(off);

  top->add_effect(effect("top-1", 0, 1000));
  top->add_effect(effect("top-0", 0, 1000, 30));
  bottom->add_effect(effect("bottom-1", 0, 100)); // inactive at layer time 200
  bottom->add_effect(effect("bottom-0", 0, 1000));

  g_eval_log.clear();
  // At 300, bottom runs at layer time 300 - 100 = 200, so bottom-1 (keys 0..100) is skipped.
  // top-0, with effect offset 30, sees 270. off is active only over 5000..6000 and runs nothing.
  // The bottom layer is evaluated first, and within each layer the effect added earlier comes
  // first.
  c.eval_layers(300, nullptr, nullptr);
  ASSERT_EQ(g_eval_log.size(), 3u);
  EXPECT_EQ(g_eval_log[0].name, "bottom-0");
  EXPECT_EQ(g_eval_log[0].time, 200);
  EXPECT_EQ(g_eval_log[1].name, "top-1");
  EXPECT_EQ(g_eval_log[1].time, 300);
  EXPECT_EQ(g_eval_log[2].name, "top-0");
  EXPECT_EQ(g_eval_log[2].time, 270);
}

TEST(Composition, CopyDuplicatesLayersAndRestoreSharesThem)
{
  CompositionC c;
  LayerTrackC* layer = new LayerTrackC(&c);
  layer->set_name("L");
  layer->add_effect(effect("e", 0, 10));
  c.add_layer(layer);
  c.set_end_time(77);

  CompositionC copy;
  // copy builds new layer and effect objects with the same contents but keeps its own default end
  // time.
  copy.copy(&c);
  ASSERT_EQ(copy.get_layer_count(), 1);
  EXPECT_NE(copy.get_layer(0), layer);
  EXPECT_NE(copy.get_layer(0)->get_effect(0), layer->get_effect(0));
  EXPECT_STREQ(copy.get_layer(0)->get_effect(0)->get_name(), "e");
  EXPECT_EQ(copy.get_end_time(), 20480); // the end time is not taken over

  // clone gives a composition that holds the very same layer pointers as c, yet releasing it
  // leaves c's layers usable.
  CompositionC* snapshot = static_cast<CompositionC*>(c.clone());
  EXPECT_EQ(snapshot->get_layer(0), layer);
  snapshot->release(); // releases nothing of c
  EXPECT_STREQ(c.get_layer(0)->get_name(), "L");
}

TEST(Composition, InitializeEffectsVisitsEveryEffect)
{
  CompositionC c;
  LayerTrackC* layer = new LayerTrackC(&c);
  TestEffectC* a = effect("a", 0, 10);
  TestEffectC* b = effect("b", 0, 10);
  layer->add_effect(a);
  layer->add_effect(b);
  c.add_layer(layer);
  TimeBaseC tb(120, 4, 2);
  // initialize_effects reaches each effect through its layer; after one call each effect's
  // initialized field reads 1.
  c.initialize_effects(1, nullptr, &tb);
  EXPECT_EQ(a->initialized, 1);
  EXPECT_EQ(b->initialized, 1);
}
