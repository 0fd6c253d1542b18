/*
 * Runs one SDL window with its own OpenGL and Dear ImGui contexts, showing either the dialog
 * layout driven by a borrowed SetupDialogC or a text message with an OK button. create() or
 * create_message() picks the mode and builds the hidden window; show(), pump_one() or run_modal()
 * then feed SDL events to handle_event(), which turns keys and close requests into dialog commands
 * or passes them to ImGui, and render() draws a frame. Methods that use ImGui switch to this
 * window's context and restore the caller's afterwards.
 */
#include "launcher/DialogWindowC.h"

#include "DebugOutput.h"
#include "launcher/BitmapImageC.h"
#include "launcher/SetupDialogC.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <imgui.h>
#include <imgui_impl_opengl2.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <cstdint>

namespace {

// Positions and sizes from the dialog template, in dialog units.
struct Rect {
  int x, y, w, h;
};
// Rects are in dialog units; px() doubles them, so PICTURE becomes a 408 x 456 pixel area.
const Rect PICTURE = {0, 0, 204, 228};
const Rect FULLSCREEN_BOX = {3, 235, 50, 10};
const Rect RESOLUTION_COMBO = {52, 233, 62, 104};
const Rect PLAY_BUTTON = {120, 232, 36, 15};
const Rect EXIT_BUTTON = {162, 232, 40, 15};

float px(int units)
{
  return static_cast<float>(units * DialogWindowC::SCALE);
}

// The timer fires on SDL's timer thread; it only posts an event so that the callback
// itself runs on the thread that pumps.
Uint32 g_timer_event = 0;

// Returning 0 makes the timer one-shot; param carries the window, so handle_event() can ignore
// another window's timer events.
Uint32 post_timer_event(Uint32, void* param)
{
  SDL_Event event;
  SDL_zero(event);
  event.type = g_timer_event;
  event.user.data1 = param;
  SDL_PushEvent(&event);
  return 0;
}

// The window an input or window event belongs to, 0 for events of no window.
Uint32 event_window_id(const SDL_Event& event)
{
  // Events of other types, such as SDL_QUIT or user events, answer 0 and so reach every window.
  switch (event.type) {
  case SDL_WINDOWEVENT:
    return event.window.windowID;
  case SDL_KEYDOWN:
  case SDL_KEYUP:
    return event.key.windowID;
  case SDL_TEXTINPUT:
    return event.text.windowID;
  case SDL_MOUSEMOTION:
    return event.motion.windowID;
  case SDL_MOUSEBUTTONDOWN:
  case SDL_MOUSEBUTTONUP:
    return event.button.windowID;
  case SDL_MOUSEWHEEL:
    return event.wheel.windowID;
  default:
    return 0;
  }
}

} // namespace

DialogWindowC::DialogWindowC()
    : m_dialog(nullptr), m_window(nullptr), m_gl_context(nullptr), m_imgui(nullptr), m_window_id(0),
      m_picture_texture(0), m_picture_width(0), m_picture_height(0), m_progress(-1.0f), m_timer(0),
      m_on_timer(nullptr), m_timer_user(nullptr), m_video_started(false), m_last_progress_draw(0), m_list_open(false),
      m_close_list(false), m_open_list(false), m_width(WIDTH), m_height(HEIGHT), m_message(false), m_message_done(false)
{
}

DialogWindowC::~DialogWindowC()
{
  destroy();
}

bool DialogWindowC::create(SetupDialogC* dialog, const void* picture, int picture_size)
{
  // Destroying first lets a second create() release the previous window, its contexts and its
  // texture.
  destroy();
  m_dialog = dialog;
  m_message = false;
  if (!make_window("", WIDTH, HEIGHT))
    return false;
  // The picture is loaded after make_window() because the texture goes into the GL context made
  // current there.
  load_picture(picture, picture_size);
  return true;
}

bool DialogWindowC::create_message(const char* title, const char* text)
{
  destroy();
  m_dialog = nullptr;
  m_message = true;
  m_message_done = false;
  m_message_title = title ? title : "";
  m_message_text = text ? text : "";
  // Wide enough for a line of a load error, tall enough for its list of texts.
  int lines = 1;
  // One line plus one for each newline.
  for (char c : m_message_text)
    lines += c == '\n' ? 1 : 0;
  // One line gives 60 + 18 + 50 = 128, raised to 140; three lines give 164; the height is capped
  // at 600.
  const int height = std::min(600, std::max(140, 60 + lines * 18 + 50));
  if (!make_window(m_message_title.c_str(), 520, height))
    return false;
  return true;
}

bool DialogWindowC::show_message(const char* title, const char* text)
{
  if (!can_be_seen())
    return false;
  // The local window is destroyed on return, so its window and contexts never outlast the call.
  DialogWindowC window;
  if (!window.create_message(title, text))
    return false;
  // run_modal() answers 1 for a message window, so true means it was shown and dismissed.
  return window.run_modal() == 1;
}

bool DialogWindowC::is_ended() const
{
  // Outside message mode m_dialog must be set; run_modal() checks this before looping.
  return m_message ? m_message_done : m_dialog->is_ended();
}

bool DialogWindowC::make_window(const char* title, int width, int height)
{
  m_width = width;
  m_height = height;
  // Paired with SDL_QuitSubSystem in destroy(), which runs only when m_video_started shows that
  // this init succeeded.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
    debug_print("dialog: %s\n", SDL_GetError());
    return false;
  }
  m_video_started = true;
  // One user event type is registered per process and shared by all windows.
  if (g_timer_event == 0)
    g_timer_event = SDL_RegisterEvents(1);
  // The dialogs need no depth or stencil; whatever another window asked for is reset.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // Message windows keep their frame and title bar, while the dialog is borderless; both stay
  // hidden until show().
  m_window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                              SDL_WINDOW_OPENGL | (m_message ? 0 : SDL_WINDOW_BORDERLESS) | SDL_WINDOW_HIDDEN);
  if (!m_window) {
    debug_print("dialog: %s\n", SDL_GetError());
    // destroy() releases whatever was made so far, including the subsystems just started.
    destroy();
    return false;
  }
  m_window_id = SDL_GetWindowID(m_window);
  m_gl_context = SDL_GL_CreateContext(m_window);
  if (!m_gl_context) {
    debug_print("dialog: %s\n", SDL_GetError());
    destroy();
    return false;
  }
  SDL_GL_MakeCurrent(m_window, m_gl_context);
  SDL_GL_SetSwapInterval(1);

  // The caller's ImGui context is saved and made current again at the end, so building this window
  // does not change the context another window is using.
  ImGuiContext* previous = ImGui::GetCurrentContext();
  m_imgui = ImGui::CreateContext();
  ImGui::SetCurrentContext(m_imgui);
  ImGuiIO& io = ImGui::GetIO();
  // Null file names stop ImGui from reading or writing its settings and log files.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  ImGui::StyleColorsClassic();
  ImGuiStyle& style = ImGui::GetStyle();
  style.WindowRounding = 0.0f;
  style.WindowBorderSize = 1.0f;
  style.WindowPadding = ImVec2(0.0f, 0.0f);
  style.Colors[ImGuiCol_WindowBg] = ImVec4(0.83f, 0.82f, 0.78f, 1.0f);
  style.Colors[ImGuiCol_Text] = ImVec4(0.0f, 0.0f, 0.0f, 1.0f);
  style.Colors[ImGuiCol_Border] = ImVec4(0.25f, 0.25f, 0.25f, 1.0f);
  style.Colors[ImGuiCol_Button] = ImVec4(0.90f, 0.89f, 0.86f, 1.0f);
  style.Colors[ImGuiCol_ButtonHovered] = ImVec4(0.96f, 0.95f, 0.92f, 1.0f);
  style.Colors[ImGuiCol_ButtonActive] = ImVec4(0.75f, 0.74f, 0.70f, 1.0f);
  style.Colors[ImGuiCol_FrameBg] = ImVec4(1.0f, 1.0f, 1.0f, 1.0f);
  style.Colors[ImGuiCol_FrameBgHovered] = ImVec4(0.95f, 0.97f, 1.0f, 1.0f);
  style.Colors[ImGuiCol_PopupBg] = ImVec4(1.0f, 1.0f, 1.0f, 1.0f);
  style.Colors[ImGuiCol_CheckMark] = ImVec4(0.0f, 0.0f, 0.0f, 1.0f);
  style.Colors[ImGuiCol_Header] = ImVec4(0.2f, 0.35f, 0.7f, 0.6f);
  style.Colors[ImGuiCol_HeaderHovered] = ImVec4(0.2f, 0.35f, 0.7f, 0.4f);
  style.Colors[ImGuiCol_PlotHistogram] = ImVec4(0.2f, 0.35f, 0.75f, 1.0f);
  style.FrameBorderSize = 1.0f;
  // The backends are initialised while m_imgui is current, which binds them to this window's
  // context.
  ImGui_ImplSDL2_InitForOpenGL(m_window, m_gl_context);
  ImGui_ImplOpenGL2_Init();
  // With no previous context, m_imgui stays current.
  if (previous)
    ImGui::SetCurrentContext(previous);
  return true;
}

void DialogWindowC::load_picture(const void* picture, int picture_size)
{
  BitmapImageC image;
  // If decoding fails, m_picture_texture stays 0 and draw_controls() draws only the black area.
  if (picture && image.decode(picture, picture_size)) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The RGBA rows are tightly packed, so 1-byte alignment suits any width.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.get_width(), image.get_height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image.get_pixels().data());
    m_picture_texture = texture;
    m_picture_width = image.get_width();
    m_picture_height = image.get_height();
  } else if (picture) {
    debug_output("dialog: the picture is not a readable bitmap\n");
  }
}

void DialogWindowC::destroy()
{
  // The timer goes first so that no callback can arrive for a half-destroyed window.
  kill_timer();
  // Whatever context another window had current stays current afterwards.
  SDL_Window* current_window = SDL_GL_GetCurrentWindow();
  SDL_GLContext current_context = SDL_GL_GetCurrentContext();
  // The current window and context are restored only if another window's context was current; if
  // ours was current, none is current afterwards.
  const bool restore = m_gl_context && current_context && current_context != m_gl_context;
  if (m_imgui) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    // The backends must shut down with this window's GL and ImGui contexts current; the caller's
    // ImGui context comes back unless it was this one.
    SDL_GL_MakeCurrent(m_window, m_gl_context);
    ImGui::SetCurrentContext(m_imgui);
    ImGui_ImplOpenGL2_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(m_imgui);
    ImGui::SetCurrentContext(previous != m_imgui ? previous : nullptr);
    m_imgui = nullptr;
  }
  if (m_picture_texture) {
    GLuint texture = m_picture_texture;
    glDeleteTextures(1, &texture);
    m_picture_texture = 0;
  }
  if (m_gl_context) {
    // The context is detached before it is deleted.
    SDL_GL_MakeCurrent(m_window, nullptr);
    SDL_GL_DeleteContext(m_gl_context);
    m_gl_context = nullptr;
  }
  if (restore)
    SDL_GL_MakeCurrent(current_window, current_context);
  if (m_window) {
    SDL_DestroyWindow(m_window);
    m_window = nullptr;
  }
  m_window_id = 0;
  if (m_video_started) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS);
    m_video_started = false;
  }
}

void DialogWindowC::show()
{
  if (!m_window)
    return;
  SDL_ShowWindow(m_window);
  SDL_RaiseWindow(m_window);
  // The title comes from the dialog on every show, so a changed title takes effect.
  if (m_dialog)
    SDL_SetWindowTitle(m_window, m_dialog->get_title());
  else if (m_message)
    SDL_SetWindowTitle(m_window, m_message_title.c_str());
  // One frame is drawn at once so that the window is not blank until the next pump.
  render();
}

void DialogWindowC::hide()
{
  if (m_window)
    SDL_HideWindow(m_window);
}

void DialogWindowC::start_timer(int milliseconds, void (*on_timer)(void* user), void* user)
{
  kill_timer();
  m_on_timer = on_timer;
  m_timer_user = user;
  // The window itself is the timer's parameter, which handle_event() matches against.
  m_timer = SDL_AddTimer(static_cast<Uint32>(milliseconds), post_timer_event, this);
}

void DialogWindowC::kill_timer()
{
  if (m_timer) {
    SDL_RemoveTimer(m_timer);
    m_timer = 0;
  }
  // Clearing the callback also makes a timer event that is already queued do nothing.
  m_on_timer = nullptr;
}

void DialogWindowC::handle_event(const void* data)
{
  const SDL_Event& event = *static_cast<const SDL_Event*>(data);
  // Timer events carry no window ID, so they are handled before the window filter.
  if (g_timer_event != 0 && event.type == g_timer_event) {
    if (event.user.data1 == this && m_on_timer) {
      // The callback may restart or kill the timer, which rewrites m_on_timer and m_timer_user.
      void (*on_timer)(void*) = m_on_timer;
      on_timer(m_timer_user);
    }
    return;
  }
  if (!m_window)
    return;
  Uint32 window_id = event_window_id(event);
  // Events of another window are dropped; events without a window go on.
  if (window_id != 0 && window_id != m_window_id)
    return;
  if (m_message) {
    // Escape, Enter, keypad Enter, a close request or a quit each end the message.
    if ((event.type == SDL_KEYDOWN &&
         (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_RETURN ||
          event.key.keysym.sym == SDLK_KP_ENTER)) ||
        (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) || event.type == SDL_QUIT) {
      m_message_done = true;
      return;
    }
  }
  if (m_dialog) {
    // Escape never reaches ImGui; it either closes the list at the next frame or cancels the
    // dialog.
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) {
      // An open resolution list takes the key: it closes, the dialog stays.
      if (m_list_open)
        m_close_list = true;
      else
        m_dialog->press_escape();
      return;
    }
    // F4 or Alt+Down opens the resolution list, as drop-down lists do.
    if (event.type == SDL_KEYDOWN && (event.key.keysym.sym == SDLK_F4 ||
                                      (event.key.keysym.sym == SDLK_DOWN && (event.key.keysym.mod & KMOD_ALT)))) {
      // The list opens at the next frame in draw_controls(), and only while the resolution control
      // is enabled; with the list already open, the key does nothing.
      m_open_list = !m_list_open && m_dialog->is_enabled(SetupDialogC::ID_RESOLUTION);
      return;
    }
    if (event.type == SDL_KEYDOWN &&
        (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER)) {
      // Enter acts as the Play button and is not passed to ImGui.
      m_dialog->click(SetupDialogC::ID_PLAY);
      return;
    }
    // A quit request counts as Escape only while the window is shown; otherwise it falls through
    // to ImGui.
    if ((event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) ||
        (event.type == SDL_QUIT && SDL_GetWindowFlags(m_window) & SDL_WINDOW_SHOWN)) {
      m_dialog->press_escape();
      return;
    }
  }
  // The event goes to this window's ImGui context, and the caller's context is restored after.
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(m_imgui);
  ImGui_ImplSDL2_ProcessEvent(&event);
  ImGui::SetCurrentContext(previous);
}

bool DialogWindowC::pump_one()
{
  SDL_Event event;
  // SDL_PollEvent does not wait, and a frame is drawn even without an event, so the progress bar
  // and list keep updating.
  bool taken = SDL_PollEvent(&event) != 0;
  if (taken)
    handle_event(&event);
  render();
  return taken;
}

bool DialogWindowC::can_be_seen()
{
  const char* driver = SDL_GetCurrentVideoDriver();
  // A null driver name, meaning video was never started, counts as unseen.
  return driver && SDL_strcmp(driver, "offscreen") != 0 && SDL_strcmp(driver, "dummy") != 0;
}

int DialogWindowC::run_modal()
{
  // A window no one can see would wait for a choice forever.
  if (!m_window || (!m_dialog && !m_message) || !can_be_seen())
    return -1;
  show();
  // ImGui needs a second frame to answer a click, so a frame follows every event.
  while (!is_ended()) {
    SDL_Event event;
    // The wait is at most 100 ms, so a frame is drawn at least about ten times a second; events
    // that are left are drained before the one render.
    if (SDL_WaitEventTimeout(&event, 100))
      handle_event(&event);
    while (!is_ended() && SDL_PollEvent(&event))
      handle_event(&event);
    render();
  }
  hide();
  // A message window reports 1; otherwise the result is the dialog's.
  return m_message ? 1 : m_dialog->get_result();
}

void DialogWindowC::set_progress(float fraction)
{
  // A frame may wait for the display's refresh; long documents report progress far more
  // often than that, so the bar is redrawn at most every 30 ms and when it is full.
  bool changed = fraction != m_progress;
  m_progress = fraction;
  Uint64 now = SDL_GetTicks64();
  // With calls 10 ms apart, about every third call redraws; a change to 0 or below, or to 1 or
  // above, always redraws.
  if (changed && (now - m_last_progress_draw >= 30 || fraction >= 1.0f || fraction <= 0.0f)) {
    m_last_progress_draw = now;
    render();
  }
}

void DialogWindowC::draw_controls()
{
  // render() calls this only outside message mode, where m_dialog is set.
  SetupDialogC& dialog = *m_dialog;
  ImDrawList* draw = ImGui::GetWindowDrawList();
  // The picture, centred at its real size in its control.
  float area_w = px(PICTURE.w);
  float area_h = px(PICTURE.h);
  draw->AddRectFilled(ImVec2(0, 0), ImVec2(area_w, area_h), IM_COL32(0, 0, 0, 255));
  if (m_picture_texture) {
    // A 310 x 400 picture in the 408 x 456 area gets its corner at (49, 28).
    ImVec2 corner((area_w - m_picture_width) * 0.5f, (area_h - m_picture_height) * 0.5f);
    ImGui::SetCursorPos(corner);
    ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(m_picture_texture)),
                 ImVec2(static_cast<float>(m_picture_width), static_cast<float>(m_picture_height)));
  }
  if (m_progress >= 0.0f) {
    float fraction = m_progress > 1.0f ? 1.0f : m_progress;
    ImGui::SetCursorPos(ImVec2(px(4), area_h - px(8)));
    // The bar starts 4 units in and 8 units above the area's bottom: x 8, y 440, 392 x 10 pixels.
    ImGui::ProgressBar(fraction, ImVec2(px(PICTURE.w - 8), px(5)), "");
  }

  ImGui::SetCursorPos(ImVec2(px(FULLSCREEN_BOX.x), px(FULLSCREEN_BOX.y) - 2.0f));
  ImGui::BeginDisabled(!dialog.is_enabled(SetupDialogC::ID_FULLSCREEN));
  // ImGui toggles a local copy only; the dialog keeps the state, click() changes it, and the next
  // frame reads it again.
  bool checked = dialog.is_checked(SetupDialogC::ID_FULLSCREEN);
  if (ImGui::Checkbox("Fullscreen", &checked))
    dialog.click(SetupDialogC::ID_FULLSCREEN);
  ImGui::EndDisabled();

  ImGui::SetCursorPos(ImVec2(px(RESOLUTION_COMBO.x), px(RESOLUTION_COMBO.y) + 2.0f));
  ImGui::SetNextItemWidth(px(RESOLUTION_COMBO.w));
  ImGui::BeginDisabled(!dialog.is_enabled(SetupDialogC::ID_RESOLUTION));
  const char* preview = dialog.get_item_text(dialog.get_selection());
  // Reset on every frame and set only while the popup stays open, so handle_event() sees the state
  // of the last frame drawn.
  m_list_open = false;
  if (m_open_list) {
    // The combo's popup lives under the combo's own id.
    ImGui::PushID("##resolution");
    ImGui::OpenPopup("##ComboPopup");
    ImGui::PopID();
    m_open_list = false;
  }
  if (ImGui::BeginCombo("##resolution", preview ? preview : "", ImGuiComboFlags_HeightRegular)) {
    for (int i = 0; i < dialog.get_item_count(); ++i) {
      bool selected = i == dialog.get_selection();
      if (ImGui::Selectable(dialog.get_item_text(i), selected))
        dialog.select_resolution(i);
    }
    // A close asked for by Escape must happen inside the open popup.
    if (m_close_list)
      ImGui::CloseCurrentPopup();
    else
      m_list_open = true;
    ImGui::EndCombo();
  }
  // The close request is used up whether or not the list was open.
  m_close_list = false;
  ImGui::EndDisabled();

  // Both buttons follow the enabled state of ID_PLAY.
  ImGui::BeginDisabled(!dialog.is_enabled(SetupDialogC::ID_PLAY));
  ImGui::SetCursorPos(ImVec2(px(PLAY_BUTTON.x), px(PLAY_BUTTON.y)));
  if (ImGui::Button("Play", ImVec2(px(PLAY_BUTTON.w), px(PLAY_BUTTON.h))))
    dialog.click(SetupDialogC::ID_PLAY);
  ImGui::SetCursorPos(ImVec2(px(EXIT_BUTTON.x), px(EXIT_BUTTON.y)));
  if (ImGui::Button("Exit", ImVec2(px(EXIT_BUTTON.w), px(EXIT_BUTTON.h))))
    dialog.click(SetupDialogC::ID_EXIT);
  ImGui::EndDisabled();
}

void DialogWindowC::draw_message()
{
  const float margin = 16.0f;
  ImGui::SetCursorPos(ImVec2(margin, margin));
  // Text wraps 16 pixels before the right edge.
  ImGui::PushTextWrapPos(static_cast<float>(m_width) - margin);
  ImGui::TextUnformatted(m_message_text.c_str());
  ImGui::PopTextWrapPos();
  const ImVec2 button(80.0f, 26.0f);
  // OK is centred 12 pixels above the bottom; in a 520-pixel window its left edge is at 220.
  ImGui::SetCursorPos(ImVec2((static_cast<float>(m_width) - button.x) * 0.5f, static_cast<float>(m_height) - button.y - 12.0f));
  if (ImGui::Button("OK", button))
    m_message_done = true;
}

void DialogWindowC::render()
{
  // Nothing is drawn before create() or after destroy().
  if (!m_window || !m_imgui || (!m_dialog && !m_message))
    return;
  // Another window may have made its own GL context current, so this one's is made current for
  // drawing.
  SDL_GL_MakeCurrent(m_window, m_gl_context);
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(m_imgui);
  ImGui_ImplOpenGL2_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(static_cast<float>(m_width), static_cast<float>(m_height)));
  // One ImGui window covers the whole SDL window, without a title bar and unmovable.
  ImGui::Begin("##dialog", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBringToFrontOnFocus);
  if (m_message)
    draw_message();
  else
    draw_controls();
  ImGui::End();
  ImGui::Render();
  glViewport(0, 0, m_width, m_height);
  // The clear colour equals WindowBg, so uncovered pixels match the dialog.
  glClearColor(0.83f, 0.82f, 0.78f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
  SDL_GL_SwapWindow(m_window);
  // Only the ImGui context is restored; this window's GL context stays current.
  ImGui::SetCurrentContext(previous);
}
