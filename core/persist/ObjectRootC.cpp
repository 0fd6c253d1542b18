/*
 * Release deletes the object itself; the alive flag is simply stored.
 */
#include "persist/ObjectRootC.h"

void ObjectRootC::release()
{
  delete this;
}

void ObjectRootC::set_alive(bool alive)
{
  m_alive = alive;
}

bool ObjectRootC::get_alive()
{
  return m_alive;
}

ObjectRootC::~ObjectRootC() {}
