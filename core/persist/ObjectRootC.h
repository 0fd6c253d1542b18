#pragma once
// ObjectRootC: the polymorphic root of every object that crosses the module boundary
// (device drivers and their interfaces derive from it directly, document objects through
// DataObjectC). Objects are created through class descriptors or `create` on a prototype
// and ended with `release`, never with delete from another module.

class ObjectRootC {
public:
  ObjectRootC() : m_alive(true) {}
  ObjectRootC(const ObjectRootC&) = delete;
  ObjectRootC& operator=(const ObjectRootC&) = delete;

  // Virtual operation order is part of the plug-in module interface; do not reorder.
  virtual ObjectRootC* create() = 0;
  virtual void release();
  virtual void set_alive(bool alive);
  virtual bool get_alive();
  virtual ~ObjectRootC();

protected:
  bool m_alive;
};

// Releases the object if there is one and clears the pointer; releasing null does nothing.
template <class T>
inline void release_object(T*& object)
{
  if (object) {
    object->release();
    object = nullptr;
  }
}
