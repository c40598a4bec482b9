// Appended to the glue (--post-js): keeps the engine's own exports, as they
// are before the glue wraps each in Asyncify's bookkeeping, for the frame
// loop's pauses in web_backend.cpp (tw_js_sleep). Runs before the module is
// instantiated, which happens asynchronously.
Asyncify.instrumentWasmExports = ((instrument) => (exports) => {
  Module.twExports = exports;
  return instrument(exports);
})(Asyncify.instrumentWasmExports);
