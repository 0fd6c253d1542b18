#pragma once
// ValueSync: brings a drawing session's composition up to a rebuilt one when the rebuild
// changed only values of what is there (parameters' static values, animated flags, keys
// and ranges; layers' and effects' spans), instead of loading the whole document again.
//
// Both compositions must have the same shape (layers, effects of the same classes, gizmos,
// parameters of the same kinds). Each parameter and span whose stored form differs is
// copied onto the live one, and the parameter's gizmo is told (gizmo, then effect
// update_notify), as setting the value would. File parameters are compared by the import
// entry they name (both import lists must hold as many entries: the edit left the imports
// alone) and never copied (their handles belong to the other document). Afterwards the whole live composition
// must store exactly as the rebuilt one; anything else answers false, and the caller
// loads the document instead (the live composition may then be half updated).
class CompositionC;
class ImportListC;

// True when `live` now stores as `built` does; `changed` receives how many parameters and
// spans were copied.
bool sync_values(CompositionC* built, ImportListC* built_imports, CompositionC* live, ImportListC* live_imports,
                 int& changed);
