/*
 * Holds the setup dialog's control state and answers its messages without drawing anything. Init
 * fills the combo from the fixed resolution table and takes the stored selection from the
 * settings. Commands then come through handle_message, from click, press_escape or a direct call.
 * Play copies the check box and the selection back into the settings and ends the dialog; Exit
 * only ends it.
 */
#include "launcher/SetupDialogC.h"

namespace {

struct Resolution {
  const char* text;
  int width;
  int height;
};

// Indices 0 to 7 are shared by the combo's items, PlayerSettingsC::resolution_index and
// get_resolution, so reordering the table changes what a stored index means.
const Resolution RESOLUTIONS[SetupDialogC::RESOLUTION_COUNT] = {
  {"400 x 300", 400, 300},   {"512 x 384", 512, 384},   {"640 x 480", 640, 480},
  {"800 x 600", 800, 600},   {"1024 x 768", 1024, 768}, {"1152 x 864", 1152, 864},
  {"1280 x 960", 1280, 960}, {"1600 x 1200", 1600, 1200},
};

} // namespace

SetupDialogC::SetupDialogC(PlayerSettingsC* settings)
    : m_settings(settings), m_fullscreen_checked(false), m_fullscreen_enabled(true),
      m_resolution_enabled(true), m_buttons_enabled(true), m_selection(-1), m_ended(false),
      m_result(0)
{
}

const char* SetupDialogC::get_resolution_text(int index)
{
  return index >= 0 && index < RESOLUTION_COUNT ? RESOLUTIONS[index].text : nullptr;
}

bool SetupDialogC::get_resolution(int index, int* width, int* height)
{
  if (index < 0 || index >= RESOLUTION_COUNT)
    return false;
  if (width)
    *width = RESOLUTIONS[index].width;
  if (height)
    *height = RESOLUTIONS[index].height;
  return true;
}

bool SetupDialogC::handle_message(int message, unsigned int parameter)
{
  if (message == MESSAGE_INIT_DIALOG) {
    m_fullscreen_checked = true;
    m_title = "Kolvane";
    m_items.clear();
    for (int i = 0; i < RESOLUTION_COUNT; ++i)
      m_items.push_back(RESOLUTIONS[i].text);
    // A stored index of 2 selects item 2, "640 x 480"; an index of 9 gives -1.
    int index = m_settings ? m_settings->resolution_index : -1;
    // A stored index outside the list selects nothing, as a combo box does.
    m_selection = index >= 0 && index < get_item_count() ? index : -1;
    return true;
  }
  // Only notification code 0, with the high 16 bits clear, counts as a click; any other
  // notification is left unhandled.
  if (message != MESSAGE_COMMAND || (parameter >> 16) != 0)
    return false;
  switch (parameter & 0xFFFF) {
  case ID_FULLSCREEN:
    // The combo is usable only while full screen is checked. click toggles the box before it sends
    // this command, so the new state is read here.
    m_resolution_enabled = m_fullscreen_checked;
    return true;
  case ID_PLAY:
    if (m_settings) {
      m_settings->fullscreen = m_fullscreen_checked;
      m_settings->resolution_index = m_selection;
    }
    end_dialog(ID_PLAY);
    return true;
  case ID_EXIT:
    end_dialog(ID_EXIT);
    return true;
  default:
    return false;
  }
}

void SetupDialogC::click(int id)
{
  // An ended dialog or a disabled control ignores clicks, so a dialog after disable_all only shows
  // its state.
  if (!is_enabled(id) || m_ended)
    return;
  if (id == ID_FULLSCREEN)
    m_fullscreen_checked = !m_fullscreen_checked;
  handle_message(MESSAGE_COMMAND, static_cast<unsigned int>(id));
}

void SetupDialogC::select_resolution(int index)
{
  if (is_enabled(ID_RESOLUTION) && index >= 0 && index < get_item_count())
    m_selection = index;
}

void SetupDialogC::press_escape()
{
  // Skips is_enabled, so Escape ends the dialog even when the buttons are disabled.
  if (!m_ended)
    handle_message(MESSAGE_COMMAND, ID_EXIT);
}

bool SetupDialogC::is_checked(int id) const
{
  return id == ID_FULLSCREEN && m_fullscreen_checked;
}

bool SetupDialogC::is_enabled(int id) const
{
  switch (id) {
  case ID_FULLSCREEN:
    return m_fullscreen_enabled;
  case ID_RESOLUTION:
    return m_resolution_enabled;
  case ID_PLAY:
  case ID_EXIT:
    return m_buttons_enabled;
  default:
    return false;
  }
}

void SetupDialogC::disable_all()
{
  m_fullscreen_enabled = false;
  m_resolution_enabled = false;
  m_buttons_enabled = false;
}

void SetupDialogC::set_checked(int id, bool checked)
{
  if (id == ID_FULLSCREEN)
    m_fullscreen_checked = checked;
}

const char* SetupDialogC::get_item_text(int index) const
{
  return index >= 0 && index < get_item_count() ? m_items[static_cast<size_t>(index)].c_str() : nullptr;
}

void SetupDialogC::end_dialog(int result)
{
  m_ended = true;
  m_result = result;
}
