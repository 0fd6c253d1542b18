#pragma once
// CameraNodeC: the place of a camera in the scene graph: a graph item that refers to a
// camera of the camera list by index and draws nothing itself (its children are drawn).
// Stored record: 0x1000 item record; 0x1001 camera index; both version 1.
#include "model/SceneItemC.h"

class CameraNodeC : public SceneItemC {
public:
  CameraNodeC() = default;
  CameraNodeC(const char* name, const char* parent_name, const Affine3C& matrix, int32_t camera_index);

  int get_kind() override { return SCENE_KIND_CAMERA_NODE; }
  void evaluate(int scene_time, int document_time) override;
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;

  void set_camera_index(int32_t index) { m_camera_index = index; }
  int32_t get_camera_index() const { return m_camera_index; }

private:
  int32_t m_camera_index = 0;
};
