/*
 * Converts bytes to and from standard base64 text. Encoding packs each group of three bytes into a
 * 24-bit block and writes four alphabet characters, using '=' for the characters a short final
 * group lacks. Decoding drops blanks, maps each character back through value_of, and rebuilds the
 * bytes, keeping one fewer byte for each '='.
 */
#include "description/Base64.h"

namespace {
const char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int value_of(char c)
{
  if (c >= 'A' && c <= 'Z')
    return c - 'A';
  if (c >= 'a' && c <= 'z')
    return c - 'a' + 26;
  if (c >= '0' && c <= '9')
    return c - '0' + 52;
  if (c == '+')
    return 62;
  if (c == '/')
    return 63;
  return -1;
}
} // namespace

std::string encode_base64(const uint8_t* data, size_t size)
{
  std::string out;
  // Four characters for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8
  // characters.
  out.reserve((size + 2) / 3 * 4);
  for (size_t i = 0; i < size; i += 3) {
    uint32_t block = static_cast<uint32_t>(data[i]) << 16;
    if (i + 1 < size)
      block |= static_cast<uint32_t>(data[i + 1]) << 8;
    if (i + 2 < size)
      block |= data[i + 2];
    out += ALPHABET[(block >> 18) & 63];
    out += ALPHABET[(block >> 12) & 63];
    // With one byte left, only two characters carry data: the byte 0x4D makes the block 0x4D0000
    // and encodes as "TQ==".
    out += i + 1 < size ? ALPHABET[(block >> 6) & 63] : '=';
    out += i + 2 < size ? ALPHABET[block & 63] : '=';
  }
  return out;
}

bool decode_base64(const std::string& text, std::vector<uint8_t>& out)
{
  out.clear();
  std::string clean;
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t')
      continue;
    clean += c;
  }
  if (clean.size() % 4 != 0)
    return false;
  for (size_t i = 0; i < clean.size(); i += 4) {
    int v[4];
    int padding = 0;
    for (int k = 0; k < 4; ++k) {
      char c = clean[i + k];
      // '=' counts as padding only in the third or fourth place of the last group. Once padding
      // has started, a later non-'=' character is rejected by the check below.
      if (c == '=' && i + 4 == clean.size() && k >= 2) {
        v[k] = 0;
        ++padding;
      } else {
        if (padding > 0)
          return false;
        v[k] = value_of(c);
        if (v[k] < 0)
          return false;
      }
    }
    uint32_t block = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    out.push_back(static_cast<uint8_t>(block >> 16));
    // "TQ==" has padding 2, so only the top byte 0x4D is kept.
    if (padding < 2)
      out.push_back(static_cast<uint8_t>(block >> 8));
    if (padding < 1)
      out.push_back(static_cast<uint8_t>(block));
  }
  return true;
}
