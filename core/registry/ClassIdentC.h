#pragma once
// Class identifiers and super-class codes: the names of classes and class families in
// documents, registries and device look-ups. Plain values; their stream form is one or
// two little-endian 32-bit words (see ValueStream.h).
#include <cstdint>

class ClassIdentC {
public:
  ClassIdentC() : a(0), b(0) {}
  ClassIdentC(uint32_t class_a, uint32_t class_b) : a(class_a), b(class_b) {}

  bool operator==(const ClassIdentC& other) const { return a == other.a && b == other.b; }
  bool operator!=(const ClassIdentC& other) const { return !(*this == other); }
  uint32_t get_class_a() const { return a; }
  uint32_t get_class_b() const { return b; }

  uint32_t a;
  uint32_t b;
};

class SuperClassIdent {
public:
  SuperClassIdent() : code(0) {}
  SuperClassIdent(uint32_t value) : code(value) {}

  bool operator==(const SuperClassIdent& other) const { return code == other.code; }
  bool operator!=(const SuperClassIdent& other) const { return code != other.code; }
  uint32_t get_super_class() const { return code; }

  uint32_t code;
};
