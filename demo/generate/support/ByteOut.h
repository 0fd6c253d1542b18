#pragma once
// Little-endian fields for the WAV and BMP files the generators write (the shipped show's
// and the test players' alike).
#include <cstdint>
#include <vector>

inline void put_u16(std::vector<uint8_t>& out, unsigned value)
{
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

inline void put_u32(std::vector<uint8_t>& out, uint32_t value)
{
  put_u16(out, value & 0xFFFF);
  put_u16(out, value >> 16);
}
