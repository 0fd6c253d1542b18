/*
 * Dispatches kvtool's commands and implements build, dump, info and import, along with helpers the
 * other commands share. kvtool_main removes --verbose, then matches argv[1] against a fixed table
 * and then the caller's extra commands. Each command parses its own options starting after the
 * command name and returns an exit code: 0 on success, 1 through command_fail, 2 through
 * command_usage. A show is either a description (.json or .jsonc) or a document file. A
 * description is built by DescriptionBuilderC into a ShowDocumentC and stored to bytes by
 * DocumentWriterC; a document's bytes are read from disk. In both cases the bytes are then loaded
 * into the ToolSessionC's player.
 */
#include "commands/ToolCommands.h"

#include "commands/CommandLineC.h"
#include "composition/CompositionC.h"
#include "DebugOutput.h"
#include "description/ClassLookup.h"
#include "description/DescriptionBuilderC.h"
#include "description/DescriptionDumperC.h"
#include "description/SceneFileContextC.h"
#include "description/SceneImportNotes.h"
#include "imports/ImportableBaseC.h"
#include "imports/ImportListC.h"
#include "registry/ClassDescC.h"
#include "session/DocumentInfoC.h"
#include "session/DocumentWriterC.h"
#include "session/MusicCheck.h"
#include "session/ShowDocumentC.h"
#include "session/ToolSessionC.h"
#include "stream/ChunkReaderC.h"

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <iostream>

namespace {

// Printed to stdout for "help", "-h" or "--help". It is printed to stderr after the reason when no
// command or an unknown command is given.
const char* const MAIN_HELP =
    "usage: kvtool COMMAND [options] ...\n"
    "\n"
    "Commands:\n"
    "  build SHOW.json -o SHOW.dmo   build a document from a show description\n"
    "  dump SHOW.dmo [-o SHOW.json]  describe a document (imported files are written next to it)\n"
    "  info SHOW.dmo [--chunks]      what a document holds\n"
    "  import FILE [--as CLASS]      import one file and print the importer's information\n"
    "  describe [CLASS]              the classes, or one class's gizmos and parameters\n"
    "  new DIR                       write a small show to start from\n"
    "  play SHOW [--music FILE]      preview window; rebuilds when files change\n"
    "  render SHOW -o OUT            render frames offscreen to PNG files or a video (OUT null: draw only)\n"
    "  set SHOW.json PATH VALUE [--at TIME]   set a parameter in the description (a key when animated)\n"
    "  key SHOW.json PATH --at TIME [--delete | VALUE]   set or delete a parameter's key\n"
    "\n"
    "Every command takes --data DIR (the plug-in folder; default \"data\" here, else beside\n"
    "kvtool), --help, and --verbose (the player's own diagnostics: device start and stop,\n"
    "modules loaded).\n";

// Turns a nonzero result of session.load into a sentence for the user. Codes without a case of
// their own get the generic sentence with the number appended.
std::string load_result_text(int result)
{
  switch (result) {
  case READ_END_OF_DATA: return "the document holds no chunks (result 2)";
  case READ_NOT_OPEN: return "no graphics device could be provided (result 3)";
  case READ_SHORT: return "the document is damaged or names a class that is not registered (result 5)";
  case READ_WRONG_SIGNATURE: return "the file is not a document (wrong signature, result 6)";
  default: return "the document could not be loaded (result " + std::to_string(result) + ")";
  }
}

// All notes are printed before all warnings, one line each, whatever order the builder met them
// in.
void print_build_messages(const DescriptionBuilderC& builder)
{
  for (const std::string& text : builder.get_notes())
    std::fprintf(stderr, "kvtool: note: %s\n", text.c_str());
  for (const std::string& text : builder.get_warnings())
    std::fprintf(stderr, "kvtool: warning: %s\n", text.c_str());
}

// A music file beside the description that the player cannot play. (A file that is not
// there at all the builder has reported already.)
void warn_about_music(const std::string& description, const std::string& music)
{
  if (music.empty())
    return;
  // The music name is resolved against the description's folder. For example, "shows/a.json" with
  // music "song.ogg" gives "shows/song.ogg".
  const std::string file = (std::filesystem::path(description).parent_path() / music).string();
  // The error_code overload makes an unreadable path count as absent instead of throwing.
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(file, ignored))
    return;
  const std::string problem = music_problem(file);
  if (!problem.empty())
    std::fprintf(stderr, "kvtool: warning: %s: /music: %s, so the show plays without sound (%s)\n",
                 description.c_str(), problem.c_str(), music_convert_hint(file).c_str());
}

// Builds a description and writes the document only after its bytes have loaded through the
// session. A document that the player's loader rejects is therefore never written to disk.
int command_build(int argc, char** argv)
{
  static const char* help =
      "usage: kvtool build SHOW.json -o SHOW.dmo [--data DIR]\n"
      "Builds a document from a show description (JSON; comments allowed). Times are ticks,\n"
      "beats (\"12b\") or seconds (\"4.5s\"). Imported files are read relative to the\n"
      "description and stored under the names written in it.\n";
  CommandLineC options({"output", "data"}, {"help"}, {{'o', "output"}, {'h', "help"}});
  if (int done = command_options(options, argc, argv, help); done >= 0)
    return done;
  if (options.positional().size() != 1 || !options.has("output"))
    return command_usage("build needs one description and -o OUTPUT", help);
  ToolSessionC session(options.get("data", default_plugin_directory()));
  ShowDocumentC document;
  DescriptionBuilderC builder(session.get_registry());
  if (!builder.build_file(options.positional()[0], document))
    return command_fail(builder.get_error());
  print_build_messages(builder);
  warn_about_music(options.positional()[0], document.m_music);
  // The document must read back through the player's loader before it is written.
  std::vector<uint8_t> bytes;
  int result = DocumentWriterC::write_memory(document, bytes);
  if (result != 0)
    return command_fail(options.get("output") + ": the document could not be stored (result " + std::to_string(result) + ")");
  // From here on only the stored bytes are used, so the built document is cleared before the load.
  document.clear();
  std::vector<std::string> load_errors;
  result = session.load(bytes, load_errors);
  // Only the first loader error joins the failure message. When the load succeeds, every loader
  // error is printed as a warning instead.
  if (result != 0)
    return command_fail(options.positional()[0] + ": the built document does not load: " + load_result_text(result) +
                (load_errors.empty() ? "" : ": " + load_errors.front()));
  for (const std::string& text : load_errors)
    std::fprintf(stderr, "kvtool: warning: %s\n", text.c_str());
  // The output is written from the same bytes that were just loaded, so the file matches what was
  // checked.
  if (!write_whole_file(options.get("output"), bytes.data(), bytes.size()))
    return command_fail(options.get("output") + ": the document could not be written");
  return 0;
}

// Loads a show and writes a description of it in the form build reads. Image files it imports are
// written into the output's folder.
int command_dump(int argc, char** argv)
{
  static const char* help =
      "usage: kvtool dump SHOW.dmo [-o SHOW.json] [--full] [--force] [--data DIR]\n"
      "Describes a document in the form `kvtool build` reads. Imported image files are\n"
      "written next to the description (the output's folder, or the current folder).\n"
      "Values a new object holds are left out and choices are named; --full writes them all.\n"
      "A file that exists with other content is only replaced with --force.\n";
  CommandLineC options({"output", "data"}, {"help", "force", "full"}, {{'o', "output"}, {'h', "help"}});
  if (int done = command_options(options, argc, argv, help); done >= 0)
    return done;
  if (options.positional().size() != 1)
    return command_usage("dump needs one document", help);
  ToolSessionC session(options.get("data", default_plugin_directory()));
  std::vector<std::string> load_errors;
  std::string error;
  if (!load_show(session, options.positional()[0], load_errors, error))
    return command_fail(error);
  for (const std::string& text : load_errors)
    std::fprintf(stderr, "kvtool: warning: %s\n", text.c_str());
  const std::string output = options.get("output");
  // Without -o, the files go into "." with the stem "show", and the description itself goes to
  // stdout. With "-o out/x.json", the folder is "out" and the stem is "x".
  std::filesystem::path out_path(output.empty() ? "show.json" : output);
  std::string directory = out_path.parent_path().empty() ? "." : out_path.parent_path().string();
  std::string stem = out_path.stem().string();
  DemoPlayerC& player = session.get_player();
  DescriptionDumperC dumper(session.get_registry());
  dumper.set_full(options.has("full"));
  nlohmann::ordered_json description;
  if (!dumper.dump(player.get_music_file(), player.get_device_set(), player.get_import_list(),
                   player.get_composition(), directory, stem, description))
    return command_fail(dumper.get_error());
  for (const std::string& text : dumper.get_warnings())
    std::fprintf(stderr, "kvtool: warning: %s\n", text.c_str());
  const std::string text = DescriptionDumperC::to_text(description);
  // The description joins the dumper's files only when -o is given. write_files then applies the
  // same --force rule to it as to the imported files.
  if (!output.empty())
    dumper.add_file(output, std::vector<uint8_t>(text.begin(), text.end()));
  if (!dumper.write_files(options.has("force")))
    return command_fail(dumper.get_error());
  if (output.empty())
    std::fputs(text.c_str(), stdout);
  return 0;
}

// Prints either a document's chunk tree (--chunks) or a summary of what the player loaded.
int command_info(int argc, char** argv)
{
  static const char* help =
      "usage: kvtool info SHOW [--chunks] [--data DIR]\n"
      "Prints what a document (or the document a description builds) holds: the composition\n"
      "settings, layers with spans in ticks and seconds, effects,\n"
      "imports with their information strings and the loader's errors. --chunks prints the\n"
      "chunk tree with ids, versions and sizes instead.\n";
  CommandLineC options({"data"}, {"help", "chunks"}, {{'h', "help"}});
  if (int done = command_options(options, argc, argv, help); done >= 0)
    return done;
  if (options.positional().size() != 1)
    return command_usage("info needs one document", help);
  const std::string path = options.positional()[0];
  if (options.has("chunks")) {
    std::vector<uint8_t> data;
    // With --chunks, a description is built and stored in memory but never loaded, so only the
    // builder's errors can stop it here.
    if (is_description_file(path)) {
      // A description: the chunks of the document it builds.
      ToolSessionC session(options.get("data", default_plugin_directory()));
      ShowDocumentC document;
      DescriptionBuilderC builder(session.get_registry());
      if (!builder.build_file(path, document))
        return command_fail(builder.get_error());
      if (DocumentWriterC::write_memory(document, data) != 0)
        return command_fail(path + ": the document could not be stored");
    } else if (!read_whole_file(path, data)) {
      return command_fail(path + ": cannot read the file");
    }
    // A file shorter than the signature, or one whose first bytes differ from it, is refused. The
    // chunk tree is then read from just after the signature.
    if (data.size() < static_cast<size_t>(DOCUMENT_SIGNATURE_LENGTH) ||
        std::string(data.begin(), data.begin() + DOCUMENT_SIGNATURE_LENGTH) != DOCUMENT_SIGNATURE)
      return command_fail(path + ": not a document (wrong signature)");
    std::fputs(DocumentInfoC::chunk_tree(data, DOCUMENT_SIGNATURE_LENGTH).c_str(), stdout);
    return 0;
  }
  ToolSessionC session(options.get("data", default_plugin_directory()));
  std::vector<std::string> load_errors;
  std::string error;
  // The summary is printed even when loading fails, together with the loader errors. The command
  // then still exits with 1 and the error.
  const bool loaded = load_show(session, path, load_errors, error);
  DemoPlayerC& player = session.get_player();
  std::fputs(DocumentInfoC::describe(player.get_music_file(), player.get_device_set(), player.get_import_list(),
                                     player.get_composition(), load_errors)
                 .c_str(),
             stdout);
  if (!loaded)
    return command_fail(error);
  return 0;
}

// Flags of a comma-separated list of "camera", "light" and "material".
bool read_additions(const std::string& list, int& additions)
{
  std::stringstream words(list);
  std::string word;
  while (std::getline(words, word, ',')) {
    if (!scene_addition_flag(word))
      return false;
    // Flags are ORed into what the caller passes in, so the caller starts from 0.
    additions |= scene_addition_flag(word);
  }
  return true;
}

// Loads each file into the importer in turn (the first, then the reloads) and prints what
// kvtool has to say about them: notes, missing textures, skipped sub-material textures, and
// a scene without camera. False with the file that could not be read.
bool import_files(ToolSessionC& session, ImportableBaseC* importable, ImportListC* list,
                  const std::vector<std::string>& files, int reload_answer, int additions, std::string& failed)
{
  // Messages are gathered and printed after the loop. Messages from files that loaded are still
  // printed when a later file fails.
  std::vector<std::string> messages;
  bool ok = true;
  for (const std::string& name : files) {
    // Each file gets its own context, sharing the one import list and the same reload answer.
    SceneFileContextC context(session.get_registry(), list, name, reload_answer);
    context.set_scene_additions(additions);
    if (!importable->load_file(name.c_str(), &context)) {
      ok = false;
      failed = name;
      break;
    }
    for (const std::string& text : context.get_notes())
      messages.push_back("note: " + name + ": " + text);
    for (const std::string& text : context.get_warnings())
      messages.push_back("warning: " + name + ": " + text);
    // Sub-material warnings are looked up only when scene_camera_count gives zero or more for this
    // importer.
    if (scene_camera_count(importable) >= 0) {
      for (const std::string& text : sub_material_warnings(name))
        messages.push_back("warning: " + name + ": " + text);
    }
  }
  // The camera check is made once, after every file has loaded, so it judges the importer as the
  // last file left it. The file part of that last file is named.
  if (ok && scene_camera_count(importable) == 0)
    messages.push_back("warning: " + no_camera_text(ImportListC::file_part(files.back().c_str())) +
                       " (ask for one with --add camera,light)");
  for (const std::string& text : messages)
    std::fprintf(stderr, "kvtool: %s\n", text.c_str());
  return ok;
}

// Imports one file, and optionally a reload of a second file, into a fresh importer instance. It
// then prints the importer's class name and its information string.
int command_import(int argc, char** argv)
{
  static const char* help =
      "usage: kvtool import FILE [--as CLASS] [--reload FILE2 [--attributes keep|file]] [--add WHAT] [--data DIR]\n"
      "Imports one file through the importer registered for its extension (or the class\n"
      "named with --as) and prints the importer's information string. Files the imported\n"
      "file names (a scene's textures) are looked for beside it. --reload loads FILE2 into the\n"
      "same importer afterwards, as an editor's reload does; --attributes answers its question\n"
      "whether custom attributes come from the new file (file) or stay as they were (keep,\n"
      "the default). --add camera,light,material adds to a 3D scene what a description's\n"
      "\"add\" adds.\n";
  CommandLineC options({"as", "data", "reload", "attributes", "add"}, {"help"}, {{'h', "help"}});
  if (int done = command_options(options, argc, argv, help); done >= 0)
    return done;
  if (options.positional().size() != 1)
    return command_usage("import needs one file", help);
  // Without --attributes, a reload keeps the attributes as they were.
  int reload_answer = RELOAD_KEEP_ATTRIBUTES;
  if (options.has("attributes")) {
    const std::string answer = options.get("attributes");
    if (answer == "file")
      reload_answer = RELOAD_ATTRIBUTES_FROM_FILE;
    else if (answer != "keep")
      return command_usage("--attributes is keep or file", help);
  }
  int additions = 0;
  if (options.has("add") && !read_additions(options.get("add"), additions))
    return command_usage("--add takes camera, light and material, separated by commas", help);
  const std::string file = options.positional()[0];
  ToolSessionC session(options.get("data", default_plugin_directory()));
  PluginClass::ClassDescC* descriptor = nullptr;
  // --as names the class outright; otherwise the importer is chosen from the file's extension.
  if (options.has("as")) {
    std::string error;
    descriptor = find_class(session.get_registry(), nlohmann::json(options.get("as")), error);
    if (!descriptor)
      return command_fail(error);
  } else {
    descriptor = find_importer_for_file(session.get_registry(), file);
    if (!descriptor)
      return command_fail(file + ": no importer is registered for this extension (name one with --as)");
  }
  // This check is what makes the static_cast to ImportableBaseC below rely on an importer class.
  if (!class_type_is_importable(descriptor->get_class_type()))
    return command_fail(std::string("class \"") + trim_text(descriptor->get_name()) + "\" is not an importer");
  std::vector<std::string> files(1, file);
  if (options.has("reload"))
    files.push_back(options.get("reload"));
  // All files are checked before an instance is created, so a missing file leaves nothing to
  // release.
  for (const std::string& name : files) {
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(name, ignored))
      return command_fail(name + ": file not found");
  }
  ObjectRootC* object = descriptor->create_instance();
  if (!object)
    return command_fail("the importer could not be created");
  ImportableBaseC* importable = static_cast<ImportableBaseC*>(object);
  // The list holds the files the imported one brings with it.
  ImportListC* list = new ImportListC();
  std::string failed;
  const bool ok = import_files(session, importable, list, files, reload_answer, additions, failed);
  // The information string and class name are read into strings before the importer is released,
  // because both are used afterwards. A null pointer gives an empty string.
  std::string info = importable->get_info() ? importable->get_info() : "";
  std::string class_name = importable->get_class_name() ? importable->get_class_name() : "";
  // The importer and the list are released on both success and failure.
  importable->release();
  list->release();
  if (!ok)
    return command_fail(failed + ": importer \"" + trim_text(class_name) + "\" could not read the file" +
                (info.empty() ? "" : " (" + info + ")"));
  std::printf("%s: %s\n", trim_text(class_name).c_str(), info.c_str());
  return 0;
}

} // namespace

// Prints the reason with the "kvtool:" prefix to stderr and returns exit code 1.
int command_fail(const std::string& reason)
{
  std::fprintf(stderr, "kvtool: %s\n", reason.c_str());
  return 1;
}

// Prints the reason and then the full help to stderr, and returns exit code 2, which sets misuse
// apart from a failed run.
int command_usage(const std::string& reason, const char* help)
{
  std::fprintf(stderr, "kvtool: %s\n%s", reason.c_str(), help);
  return 2;
}

// Parsing starts at argv[2], skipping the program and command names. Returns 2 after a parse
// error, 0 after printing help, or -1 to let the command go on, so callers test for a result of
// zero or more.
int command_options(CommandLineC& options, int argc, char** argv, const char* help)
{
  if (!options.parse(argc, argv, 2))
    return command_usage(options.get_error(), help);
  if (options.has("help")) {
    std::fputs(help, stdout);
    return 0;
  }
  return -1;
}

// The extension test ignores case, so "SHOW.JSON" and "a.JsonC" count as descriptions. Any other
// extension, or none, is treated as a document.
bool is_description_file(const std::string& path)
{
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".json" || extension == ".jsonc";
}

// Turns a description or a document path into bytes and loads them into the session. It returns
// false with a one-line error on any failure.
bool load_show(ToolSessionC& session, const std::string& path, std::vector<std::string>& load_errors,
               std::string& error, std::vector<std::string>* dependencies)
{
  std::vector<uint8_t> data;
  if (is_description_file(path)) {
    ShowDocumentC document;
    DescriptionBuilderC builder(session.get_registry());
    bool built = builder.build_file(path, document);
    // The builder's dependencies are handed out even when the build fails. A caller that watches
    // files can then still see what the broken description imports.
    if (dependencies)
      *dependencies = builder.get_dependencies();
    // Notes and warnings are printed before the build result is checked, so they appear on failure
    // too.
    print_build_messages(builder);
    if (!built) {
      error = builder.get_error();
      return false;
    }
    int result = DocumentWriterC::write_memory(document, data);
    if (result != 0) {
      error = path + ": the document could not be stored (result " + std::to_string(result) + ")";
      return false;
    }
  } else {
    if (dependencies)
      dependencies->assign(1, path);
    if (!read_whole_file(path, data)) {
      error = path + ": cannot read the file";
      return false;
    }
    // An empty file is refused here, before the loader is asked to read it.
    if (data.empty()) {
      error = path + ": the file is empty";
      return false;
    }
  }
  int result = session.load(data, load_errors);
  if (result != 0) {
    // The message starts with the path, and the first loader error is appended when there is one.
    error = path + ": " + load_result_text(result) + (load_errors.empty() ? "" : ": " + load_errors.front());
    return false;
  }
  return true;
}

// Strips --verbose, sets the player's diagnostics accordingly, and runs the command named in
// argv[1]. The extra commands in more are searched after the built-in ones.
int kvtool_main(int argc, char** argv, const std::vector<ToolCommandC>& more)
{
  // --verbose may stand anywhere before "--"; the commands never see it.
  std::vector<char*> arguments;
  bool verbose = false;
  bool options = true;
  for (int i = 0; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--")
      options = false;
    // argv[0] is never taken as --verbose, and "--" itself is kept for the command to see. For
    // example, "kvtool --verbose render a.json -o null" becomes "kvtool render a.json -o null"
    // with verbose set.
    if (options && i > 0 && argument == "--verbose")
      verbose = true;
    else
      arguments.push_back(argv[i]);
  }
  set_debug_output_quiet(!verbose);
  argc = static_cast<int>(arguments.size());
  // A null entry is appended after the last argument, as in a real argv, while argc still counts
  // only the real arguments. The vector stays alive until the command returns.
  arguments.push_back(nullptr);
  argv = arguments.data();
  if (argc < 2)
    return command_usage("no command given", MAIN_HELP);
  const std::string command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(MAIN_HELP, stdout);
    return 0;
  }
  // Names are matched exactly. An extra command with the same name as a built-in one is never
  // reached, because this table is searched first.
  static const struct {
    const char* name;
    int (*run)(int argc, char** argv);
  } COMMANDS[] = {{"build", command_build},   {"dump", command_dump},         {"info", command_info},
                  {"import", command_import}, {"new", command_new},           {"describe", command_describe},
                  {"render", command_render}, {"play", command_play}};
  for (const auto& entry : COMMANDS) {
    if (command == entry.name)
      return entry.run(argc, argv);
  }
  for (const ToolCommandC& extra : more)
    if (command == extra.name)
      return extra.run(argc, argv);
  return command_usage("unknown command \"" + command + "\"", MAIN_HELP);
}
