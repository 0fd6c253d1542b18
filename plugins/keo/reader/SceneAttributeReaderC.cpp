/*
 * Reads custom attributes. read first warns when no scene player has set the time base, then runs
 * each *CA_NAME entry through read_attribute. read_attribute feeds a fresh builder line by line:
 * first with the value lines of read_attribute_values, then with at most one track or nested block
 * per line. This continues until the attribute's "}" or the end of the text, and the builder's
 * parameter, if any, is then added to the item.
 */
#include "reader/SceneAttributeReaderC.h"

#include "DebugOutput.h"
#include "imports/ImportContextC.h"
#include "MessageBox.h"
#include "model/SceneItemC.h"
#include "reader/SceneAttributeBuilderC.h"
#include "reader/SceneMaterialReaderC.h"
#include "reader/SceneTrackReaderC.h"
#include "tracks/FloatTrackC.h"
#include "tracks/SceneTimeBase.h"
#include "tracks/Vector3TrackC.h"

namespace {

const char* const CA_WARNING_TITLE = "Warning";
const char* const CA_WARNING_TEXT =
    "To properly load Custom Attributes, you have to include at least one KEO_PLAYER into scene before "
    "import plugin.\nIf you did changes in timing of the demo (demo properties), I could cause wrong Custom "
    "Attributes keys.";

} // namespace

void SceneAttributeReaderC::warn_about_time_base()
{
  // With a scene player initialised, the key times are converted correctly, so nothing is
  // reported.
  if (scene_player_initialized())
    return;
  // Command-line imports never stop for a box: the text goes to standard error.
  if (m_state.context && m_state.context->can_show_message_boxes()) {
    show_message_box(CA_WARNING_TITLE, CA_WARNING_TEXT, MESSAGE_BOX_WARNING);
  } else {
    // For the debug output, the text gets the title as a prefix and a line end.
    std::string text = std::string(CA_WARNING_TITLE) + ": " + CA_WARNING_TEXT + "\n";
    debug_output(text.c_str());
  }
}

void SceneAttributeReaderC::read(SceneItemC* item)
{
  warn_about_time_base();
  block([&] {
    // The lambda reports false for any line other than *CA_NAME.
    if (!is("*CA_NAME"))
      return false;
    read_attribute(item, quoted_text());
    return true;
  });
}

void SceneAttributeReaderC::read_attribute_values(SceneAttributeBuilderC& attribute)
{
  if (is("*CA_TYPE"))
    attribute.set_type_name(quoted_text());
  if (is("*NODE_NAME"))
    quoted_text(); // the node an attribute of type TYPE_INODE names; not used
  if (is("*MAP_DIFFUSE")) {
    // An empty path leaves the attribute without a texture.
    const std::string path = m_materials.read_map_block();
    if (!path.empty())
      attribute.set_texture(
          m_materials.texture_handle(SceneMaterialReaderC::requested_path(path), "NO file HANDLE!!!\n"));
    m_lines.next_line();
  }
  if (is("*CA_VALUE")) {
    float value = attribute.get_value();
    scan_line("sf", {&value});
    attribute.set_value(value);
  }
  if (is("*CA_COLOR_VALUE")) {
    const RgbaC& color = attribute.get_color();
    float c[3] = {color.r, color.g, color.b};
    scan_line("sfff", {&c[0], &c[1], &c[2]});
    // The alpha is always reset to 1, whatever the held colour had.
    attribute.set_color(RgbaC{c[0], c[1], c[2], 1.0f});
  }
  if (is("*CA_VALUE_NAMES"))
    attribute.add_value_names(m_lines.parenthesised_text());
}

void SceneAttributeReaderC::read_attribute(SceneItemC* item, const std::string& name)
{
  // The builder lives for one attribute; its destructor releases any controller that build did not
  // hand on.
  SceneAttributeBuilderC attribute(m_state.scene);
  attribute.start(name);
  m_lines.begin_block();
  do {
    // Each pass reads one line, starting with the line after *CA_NAME.
    m_lines.next_line();
    read_attribute_values(attribute);
    // The rest are alternatives.
    if (is("*CONTROL_COLOR_LINEAR")) {
      // A later track block replaces an earlier one in the builder, so only the last is kept.
      attribute.take_color_track(m_tracks.read_vector3(SceneTrackReaderC::KEYS_POINT3));
    } else if (is("*CONTROL_FLOAT_TCB") || is("*CONTROL_FLOAT_LINEAR") || is("*CONTROL_FLOAT_SAMPLE")) {
      // Only a linear block forces linear keys; TCB and sampled blocks leave the choice to the
      // attribute's type.
      const bool linear_block = is("*CONTROL_FLOAT_LINEAR");
      attribute.take_float_track(m_tracks.read_float(), linear_block);
    } else if (m_lines.opens_block()) {
      // Unrecognised nested blocks are skipped whole, so their "}" does not end the attribute.
      m_lines.skip_block();
    } else if (is("}")) {
      break;
    }
  } while (!m_lines.at_end());

  // The attribute is complete (or the file ended).
  if (ParameterC* parameter = attribute.build())
    item->add_custom_attribute(parameter);
}
