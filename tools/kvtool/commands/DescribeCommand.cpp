// kvtool describe: the classes a description can name, and for one class every gizmo and
// parameter with the exact label to write, its kind, default, range, step and choices.
#include "commands/CommandLineC.h"
#include "commands/ToolCommands.h"
#include "contracts/EffectBaseC.h"
#include "contracts/GizmoBaseC.h"
#include "description/ClassLookup.h"
#include "description/DescriptionNames.h"
#include "description/ImageSettingsC.h"
#include "params/ColorParameterC.h"
#include "params/FloatParameterC.h"
#include "params/IntParameterC.h"
#include "params/ParameterC.h"
#include "params/TextParameterC.h"
#include "params/Vector2ParameterC.h"
#include "params/Vector3ParameterC.h"
#include "registry/ClassDescC.h"
#include "registry/ClassRegistryC.h"
#include "session/ToolSessionC.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <map>

namespace {

// Shown for --help, and after a usage error, through command_options and command_usage.
const char* const DESCRIBE_HELP =
    "usage: kvtool describe [CLASS [--all]] [--data DIR]\n"
    "Without CLASS: every class a description can name (effects, importers, nested scenes,\n"
    "device drivers), built in or from the plug-in modules. With CLASS (a name, in any case,\n"
    "or an identifier): its gizmos and parameters with the label to write in a description,\n"
    "the kind of value, the default, range, step and choices, and whether it can be\n"
    "animated; an importer's file extensions. The gizmos several effects share (Render,\n"
    "Blur) are named after the class's own and listed in full with --all.\n";

// Gizmos that several effect classes carry alike: the Render state gizmo of the built-in
// effects and the scene player, and the image effect's Blur. A class's description names
// them after its own gizmos and lists their parameters only when asked.
const char* const SHARED_GIZMOS[] = {"Render", "Blur"};

// The name is compared after trim_text, and a gizmo without a name is never shared.
// describe_gizmos relies on that when it prints a shared gizmo's name.
bool is_shared_gizmo(GizmoBaseC* gizmo)
{
  for (const char* name : SHARED_GIZMOS) {
    if (gizmo->get_name() && trim_text(gizmo->get_name()) == name)
      return true;
  }
  return false;
}

// Gives ".png, .jpg" for two extensions and an empty text for a class that imports no files, which
// callers test before printing.
std::string extensions_text(ClassRegistryC& registry, PluginClass::ClassDescC* descriptor)
{
  std::string text;
  for (const std::string& extension : importer_extensions(registry, descriptor))
    text += (text.empty() ? "." : ", .") + extension;
  return text;
}

// Serves both as the group heading in the listing and as the kind shown on a class's first line.
const char* type_title(int type)
{
  switch (type) {
  case CLASS_TYPE_EFFECT: return "Effects";
  case CLASS_TYPE_FILE_IMPORTER: return "Importers";
  case CLASS_TYPE_SCENE_IMPORTER: return "Nested scenes";
  case CLASS_TYPE_SCENE_TO_IMAGE: return "Nested scenes as images";
  case CLASS_TYPE_DEVICE_DRIVER: return "Device drivers";
  default: return "Other classes";
  }
}

// A JSON dump adds double quotes and escapes, so a printed label can be pasted into a description
// as it stands.
std::string quoted(const std::string& text)
{
  return nlohmann::json(text).dump();
}

// Tries 6 to 9 significant digits and keeps the first text that reads back as the same float.
// 0.1f, stored as 0.100000001490116..., prints as "0.1". Nine digits suffice for any float, so the
// loop always ends on a matching text.
std::string number_text(double value)
{
  char text[48];
  for (int precision = 6; precision <= 9; ++precision) {
    std::snprintf(text, sizeof(text), "%.*g", precision, value);
    if (static_cast<float>(std::strtod(text, nullptr)) == static_cast<float>(value))
      break;
  }
  return text;
}

std::string components_text(const float* c, int n)
{
  std::string text = "[";
  for (int i = 0; i < n; ++i)
    text += (i ? ", " : "") + number_text(c[i]);
  return text + "]";
}

const char* kind_word(int type)
{
  switch (type) {
  case PARAM_TYPE_INT: return "integer";
  case PARAM_TYPE_FLOAT: return "number";
  case PARAM_TYPE_VECTOR2: return "[x, y]";
  case PARAM_TYPE_VECTOR3: return "[x, y, z]";
  case PARAM_TYPE_COLOR: return "[r, g, b, a]";
  case PARAM_TYPE_TEXT: return "text";
  case PARAM_TYPE_FILE: return "import";
  default: return "?";
  }
}

// Shows the value at index 0. An integer whose value matches one of its choices is shown by the
// choice's quoted name instead of the number.
std::string default_text(ParameterC* parameter)
{
  switch (parameter->get_type()) {
  case PARAM_TYPE_INT: {
    IntParameterC* integer = static_cast<IntParameterC*>(parameter);
    const int value = integer->get_value(0);
    for (int i = 0; i < integer->get_label_count(); ++i) {
      if (integer->get_label_value(i) == value)
        return quoted(integer->get_label_name(i));
    }
    return std::to_string(value);
  }
  case PARAM_TYPE_FLOAT: return number_text(static_cast<FloatParameterC*>(parameter)->get_value(0));
  case PARAM_TYPE_VECTOR2: {
    Vec2C v = static_cast<Vector2ParameterC*>(parameter)->get_value(0);
    const float c[2] = {v.x, v.y};
    return components_text(c, 2);
  }
  case PARAM_TYPE_VECTOR3: {
    Vec3C v = static_cast<Vector3ParameterC*>(parameter)->get_value(0);
    const float c[3] = {v.x, v.y, v.z};
    return components_text(c, 3);
  }
  case PARAM_TYPE_COLOR: {
    RgbaC v = static_cast<ColorParameterC*>(parameter)->get_value(0);
    const float c[4] = {v.r, v.g, v.b, v.a};
    return components_text(c, 4);
  }
  case PARAM_TYPE_TEXT: {
    // Text longer than this buffer is whatever get_val puts in it; a null result prints as "".
    char buffer[1024];
    const char* text = static_cast<TextParameterC*>(parameter)->get_val(0, buffer, sizeof(buffer));
    return quoted(text ? text : "");
  }
  case PARAM_TYPE_FILE: return "null";
  default: return "";
  }
}

// The labels to write for the parameters of a gizmo: "Label", "Label#2", ... in order.
std::vector<std::string> parameter_labels(GizmoBaseC* gizmo)
{
  std::vector<std::string> labels;
  std::map<std::string, int> seen;
  for (int k = 0; k < gizmo->get_parameter_count(); ++k) {
    ParameterC* parameter = gizmo->get_parameter(k);
    // A missing parameter still takes an (empty) label, so labels stay aligned with parameter
    // indices; describe_gizmo indexes them by k.
    const std::string name = parameter && parameter->get_name() ? parameter->get_name() : "";
    const int n = ++seen[name];
    // For parameters named "Size", "Size", "Color" this gives "Size", "Size#2", "Color".
    labels.push_back(n == 1 ? name : name + "#" + std::to_string(n));
  }
  return labels;
}

void describe_parameter(ParameterC* parameter, const std::string& label, bool trimmed_unique)
{
  const int type = parameter->get_type();
  std::string line = "    " + quoted(label);
  const std::string trimmed = trim_text(label);
  // The trimmed spelling is offered only when no other label in the gizmo trims to the same text,
  // since it would not pick out one parameter otherwise.
  if (trimmed != label && trimmed_unique)
    line += " (or " + quoted(trimmed) + ")";
  line += ": " + std::string(kind_word(type)) + ", default " + default_text(parameter);
  if (type == PARAM_TYPE_INT || type == PARAM_TYPE_FLOAT || type == PARAM_TYPE_VECTOR2 || type == PARAM_TYPE_VECTOR3) {
    // Sized for the largest ranged kind, a 3-vector. Colours, texts and imports print neither
    // range nor step.
    float min[3] = {0, 0, 0};
    float max[3] = {0, 0, 0};
    const int n = type == PARAM_TYPE_VECTOR2 ? 2 : type == PARAM_TYPE_VECTOR3 ? 3 : 1;
    // The range is printed only when the parameter reports one; the step is always printed for
    // these kinds.
    if (parameter->get_min_max(min, max)) {
      line += ", range " + (n == 1 ? number_text(min[0]) : components_text(min, n)) + " to " +
              (n == 1 ? number_text(max[0]) : components_text(max, n));
    }
    line += ", step " + number_text(parameter->get_increment());
  }
  if (type == PARAM_TYPE_INT) {
    IntParameterC* integer = static_cast<IntParameterC*>(parameter);
    if (is_on_off(integer))
      line += ", on/off (true, false)";
    if (integer->get_label_count() > 0) {
      line += ", choices";
      for (int i = 0; i < integer->get_label_count(); ++i)
        line += std::string(i ? ", " : " ") + quoted(integer->get_label_name(i)) + " = " +
                std::to_string(integer->get_label_value(i));
    }
  }
  // A parameter with a controller can take keys; one without holds a static value.
  line += parameter->get_controller() ? ", animates" : ", static";
  std::printf("%s\n", line.c_str());
}

void describe_gizmo(GizmoBaseC* gizmo, int index)
{
  // The "#N" is the gizmo's index within the effect, counting shared gizmos too, so it can be
  // written in a path in place of the name.
  std::printf("  gizmo %s (\"#%d\")\n", quoted(gizmo->get_name() ? gizmo->get_name() : "").c_str(), index);
  const std::vector<std::string> labels = parameter_labels(gizmo);
  for (int k = 0; k < gizmo->get_parameter_count(); ++k) {
    ParameterC* parameter = gizmo->get_parameter(k);
    if (!parameter)
      continue;
    // Counts every label, this one included, that trims to the same text; exactly 1 means the
    // trimmed form is unique.
    int same_trimmed = 0;
    for (const std::string& other : labels)
      same_trimmed += trim_text(other) == trim_text(labels[k]);
    describe_parameter(parameter, labels[k], same_trimmed == 1);
  }
}

// The class's own gizmos first, then the shared ones: in full with `all`, else one line each.
void describe_gizmos(EffectBaseC* effect, const std::string& class_name, bool all)
{
  // Pass 0 prints the class's own gizmos and pass 1 the shared ones, while each gizmo keeps its
  // real index g.
  for (int pass = 0; pass < 2; ++pass) {
    for (int g = 0; g < effect->get_gizmo_count(); ++g) {
      GizmoBaseC* gizmo = effect->get_gizmo(g);
      if (!gizmo || is_shared_gizmo(gizmo) != (pass == 1))
        continue;
      // A shared gizmo gets one summary line unless --all is given. Its name is non-null here
      // because is_shared_gizmo only matches named gizmos.
      if (pass == 0 || all)
        describe_gizmo(gizmo, g);
      else
        std::printf("  gizmo %s (\"#%d\"): shared, %d parameters (kvtool describe %s --all lists them)\n",
                    quoted(gizmo->get_name()).c_str(), g, gizmo->get_parameter_count(), quoted(class_name).c_str());
    }
  }
}

int describe_class(PluginClass::ClassDescC* descriptor, ClassRegistryC& registry, bool all)
{
  const int type = descriptor->get_class_type();
  const std::string class_name = trim_text(descriptor->get_name());
  std::printf("%s (%s, %s)\n", quoted(class_name).c_str(), type_title(type),
              format_class_ident(descriptor->get_class_id()).c_str());
  if (descriptor->get_description() && *descriptor->get_description())
    std::printf("  %s\n", descriptor->get_description());
  const std::string extensions = extensions_text(registry, descriptor);
  if (!extensions.empty())
    std::printf("  files: %s\n", extensions.c_str());
  if (ImageSettingsC::handles(registry, descriptor->get_class_id()))
    std::printf("  import settings: transparency, mipmap, stencil (and gamma, orientation for PNG)\n");
  if (type == CLASS_TYPE_SCENE_IMPORTER)
    std::printf("  import entry: {\"class\": %s, \"name\": ..., \"scene\": {a composition}}\n",
                quoted(trim_text(descriptor->get_name())).c_str());
  if (type == CLASS_TYPE_SCENE_TO_IMAGE)
    std::printf("  import entry: {\"class\": %s, \"name\": ..., \"source\": \"scene import's name\"}\n",
                quoted(trim_text(descriptor->get_name())).c_str());
  // Only effects carry gizmos. Other classes print just the header lines above and succeed.
  if (type != CLASS_TYPE_EFFECT)
    return 0;
  // An effect is instantiated only to read its gizmos and parameters. It is released once they
  // have been printed.
  ObjectRootC* object = descriptor->create_instance();
  if (!object) {
    std::fprintf(stderr, "kvtool: the effect could not be created\n");
    return 1;
  }
  EffectBaseC* effect = static_cast<EffectBaseC*>(object);
  describe_gizmos(effect, class_name, all);
  effect->release();
  return 0;
}

} // namespace

int command_describe(int argc, char** argv)
{
  CommandLineC options({"data"}, {"help", "all"}, {{'h', "help"}});
  // A non-negative result means command_options has already handled the command (help or a parse
  // error), and that result is the exit code.
  if (int done = command_options(options, argc, argv, DESCRIBE_HELP); done >= 0)
    return done;
  if (options.positional().size() > 1)
    return command_usage("describe takes at most one class", DESCRIBE_HELP);
  ToolSessionC session(options.get("data", default_plugin_directory()));
  ClassRegistryC& registry = session.get_registry();
  if (options.positional().size() == 1) {
    std::string error;
    // The argument goes through find_class as a JSON string, the same lookup a description's
    // "class" entry uses.
    PluginClass::ClassDescC* descriptor = find_class(registry, nlohmann::json(options.positional()[0]), error);
    if (!descriptor) {
      std::fprintf(stderr, "kvtool: %s (kvtool describe lists them)\n", error.c_str());
      return 1;
    }
    return describe_class(descriptor, registry, options.has("all"));
  }
  // Fixes the order of the groups. A class whose type is not listed here does not appear in the
  // listing.
  const int order[] = {CLASS_TYPE_EFFECT, CLASS_TYPE_FILE_IMPORTER, CLASS_TYPE_SCENE_IMPORTER,
                       CLASS_TYPE_SCENE_TO_IMAGE, CLASS_TYPE_DEVICE_DRIVER};
  for (int type : order) {
    bool any = false;
    for (int i = 0; i < registry.get_class_count(); ++i) {
      PluginClass::ClassDescC* descriptor = registry.get_class(i);
      if (!descriptor || descriptor->get_class_type() != type)
        continue;
      // A heading is printed only for a type that has at least one class.
      if (!any)
        std::printf("%s:\n", type_title(type));
      any = true;
      const std::string extensions = extensions_text(registry, descriptor);
      std::printf("  %-32s %s%s\n", quoted(trim_text(descriptor->get_name())).c_str(),
                  format_class_ident(descriptor->get_class_id()).c_str(),
                  extensions.empty() ? "" : (" (" + extensions + ")").c_str());
    }
  }
  return 0;
}
