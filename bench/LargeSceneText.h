#pragma once
// A large generated scene text file for read benchmarks: materials, grid meshes with
// texture coordinates and normals, a parent chain, cameras with targets, lights, and long
// position, rotation, scale and float tracks, written in the exporter's layout (tabs, four
// decimals, line feeds) until the file holds at least the asked number of bytes.
#include <cstddef>
#include <string>

// Writes the scene to `path`; answers the file's size in bytes, or 0 when it cannot be
// written.
size_t write_large_scene_text(const std::string& path, size_t minimum_bytes);
