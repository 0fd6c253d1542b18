/*
 * Shared base of all parameters: id, style, flag word, name, aux value and an owned animation
 * controller made from the controller kind. Subclasses set a value, call write_key to key it when
 * animated, then call notify to tell the parent. They persist through save_base and load_loop,
 * which reads base chunk 0x1000 here and hands all other chunks to the subclass.
 */
#include "params/ParameterC.h"

#include "anim/AnimControllerC.h"
#include "anim/AnimTcbKeyC.h"
#include "contracts/GizmoBaseC.h"
#include "stream/ChunkLoop.h"
#include "stream/ChunkWriterC.h"

static const uint32_t CHUNK_BASE = 0x1000;

// A negative controller kind creates no controller, so the helpers here check m_controller for
// null.
ParameterC::ParameterC(GizmoBaseC* parent, const char* name, int id, uint32_t style, bool animatable,
                       int controller_kind)
    : m_id(id), m_style(style), m_flags(PARAM_INITIAL_FLAGS | (animatable ? PARAM_ANIMATABLE : 0u)), m_aux(60),
      m_controller(controller_kind >= 0 ? new AnimControllerC(controller_kind) : nullptr), m_name(name ? name : ""),
      m_parent(parent)
{
}

ParameterC::ParameterC(DataObjectC* source)
    : DataObjectC(source), m_id(0), m_style(0), m_flags(PARAM_INITIAL_FLAGS), m_aux(60), m_controller(nullptr),
      m_parent(nullptr)
{
}

ParameterC::~ParameterC()
{
  if (!is_snapshot())
    release_object(m_controller);
}

void ParameterC::set_aux(int aux)
{
  // Values below 1 become 1, so a stored aux of -3 or 0 loads as 1.
  m_aux = aux < 1 ? 1 : aux;
}

int ParameterC::get_aux()
{
  return m_aux;
}

void ParameterC::set_name(const char* name)
{
  m_name = name ? name : "";
}

const char* ParameterC::get_name()
{
  return m_name.c_str();
}

void ParameterC::set_controller(AnimControllerC* controller)
{
  m_controller = controller;
}

AnimControllerC* ParameterC::get_controller()
{
  return m_controller;
}

void ParameterC::set_id(int id)
{
  m_id = id;
}

int ParameterC::get_id()
{
  return m_id;
}

void ParameterC::set_style(uint32_t style)
{
  m_style = style;
}

uint32_t ParameterC::get_style()
{
  return m_style;
}

void ParameterC::set_parent(GizmoBaseC* parent)
{
  m_parent = parent;
}

GizmoBaseC* ParameterC::get_parent()
{
  return m_parent;
}

bool ParameterC::has_animated_keys()
{
  // Keys count only with the animated flag set; otherwise the numeric getters fall back to the
  // static value.
  return (m_flags & PARAM_ANIMATED) && m_controller && m_controller->get_key_count() > 0;
}

void ParameterC::copy_common(ParameterC* other)
{
  // The controller is left alone; callers choose between sharing and copying it.
  m_id = other->m_id;
  m_style = other->m_style;
  m_flags = other->m_flags;
  m_aux = other->m_aux;
  m_name = other->m_name;
  m_parent = other->m_parent;
}

int ParameterC::notify(int time)
{
  return m_parent ? m_parent->update_notify(m_id, time) : 0;
}

void ParameterC::write_key(int time, const float* values)
{
  if (!(m_flags & PARAM_ANIMATED) || !m_controller)
    return;
  // The bracket spans the find-or-add, the key write and prepare; only TCB keys receive the
  // values, and other key classes stay as found.
  EditBracket controller_bracket(m_controller, m_undo);
  AnimKeyC* key = m_controller->find_key(time);
  if (!key)
    key = m_controller->add_key(time);
  if (key && key->get_key_class() == KEY_CLASS_TCB) {
    EditBracket key_bracket(key, m_undo);
    static_cast<AnimTcbKeyC*>(key)->set_value(values);
  }
  m_controller->prepare();
}

void ParameterC::update_clamp_flag(bool differ)
{
  if (differ)
    m_flags |= PARAM_CLAMP;
  else
    m_flags &= ~static_cast<uint32_t>(PARAM_CLAMP);
}

int ParameterC::save_base(ChunkWriterC* writer, bool with_controller)
{
  writer->begin_chunk(CHUNK_BASE, 1);
  writer->write_u32(m_flags);
  writer->write_i32(m_aux);
  if (with_controller && m_controller)
    m_controller->save(writer);
  writer->end_chunk();
  return writer->get_error();
}

int ParameterC::load_base(ChunkReaderC* reader, bool with_controller)
{
  // Fields are assigned only after the aux read succeeds, so a failed read leaves flags and aux
  // unchanged.
  uint32_t flags = 0;
  int32_t aux = 0;
  reader->read_u32(flags);
  if (int result = reader->read_i32(aux))
    return result;
  m_flags = flags;
  set_aux(aux);
  if (with_controller && m_controller)
    return m_controller->load(reader);
  return 0;
}

int ParameterC::load_loop(ChunkReaderC* reader, bool with_controller,
                          const std::function<int(uint32_t id, uint32_t version)>& read_chunk)
{
  return for_each_chunk(reader, [&](uint32_t id, uint32_t version) -> int {
    // Base chunks of another version are skipped, not passed to the subclass.
    if (id == CHUNK_BASE)
      return version == 1 ? load_base(reader, with_controller) : READ_OK;
    return read_chunk(id, version);
  });
}
