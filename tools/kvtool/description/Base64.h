#pragma once
// Base64 (RFC 4648, with padding) for the raw stored data of importables that kvtool has
// no description for.
#include <cstdint>
#include <string>
#include <vector>

std::string encode_base64(const uint8_t* data, size_t size);
// False for text that is not base64.
bool decode_base64(const std::string& text, std::vector<uint8_t>& out);
