#pragma once
// SceneAttributeReaderC: the "*CUSTOM_ATTRIBUTES" blocks of geometry objects, helpers,
// cameras and lights. Each "*CA_NAME" line starts one attribute, whose lines are read up
// to its "}" and handed to a SceneAttributeBuilderC; the parameter built is added to the
// item's custom attributes.
//
// Key times are converted with the global scene time base, which a scene player sets when
// it is initialised: without one, every block first warns that the times may be wrong (a
// message box where the context allows one, else the debug output).
#include "reader/SceneReadPartC.h"

#include <string>

class SceneAttributeBuilderC;
class SceneItemC;
class SceneMaterialReaderC;
class SceneTrackReaderC;

class SceneAttributeReaderC : private SceneReadPartC {
public:
  SceneAttributeReaderC(SceneReadStateC& state, SceneTrackReaderC& tracks, SceneMaterialReaderC& materials)
      : SceneReadPartC(state), m_tracks(tracks), m_materials(materials)
  {
  }

  // Reads the block whose keyword line is the current line.
  void read(SceneItemC* item);

private:
  void warn_about_time_base();
  void read_attribute(SceneItemC* item, const std::string& name);
  // The tests of an attribute's line that do not exclude each other; *MAP_DIFFUSE reads
  // its block and the line after it, on which the rest go on.
  void read_attribute_values(SceneAttributeBuilderC& attribute);

  SceneTrackReaderC& m_tracks;
  SceneMaterialReaderC& m_materials;
};
