// The page around the game: the emscripten module's settings, and
// window.glyphtrek, through which a test (or a curious player's console)
// reads the game.
"use strict";
(function () {
  const status = document.getElementById("status");
  const glyphtrek = (window.glyphtrek = window.glyphtrek || {});
  glyphtrek.firstFrameMs = null;
  glyphtrek.failure = null;
  // The dump of the script command, as its JSON text: dump() for every
  // field, dump("credit ActiveScreen") or dump(["credit", "ActiveScreen"])
  // for some. A field the game does not know throws.
  glyphtrek.dump = function (fields) {
    if (!Module.calledRun) throw new Error("GlyphTrek has not started yet");
    const names = Array.isArray(fields) ? fields.join(" ") : fields || "";
    const text = Module.ccall("gt_dump", "string", ["string"], [names]);
    if (text.startsWith("error: ")) throw new Error(text.slice(7));
    return text;
  };
  glyphtrek.onFirstFrame = function () {
    glyphtrek.firstFrameMs = performance.now();  // since the navigation began
    status.remove();
  };
  glyphtrek.onFailure = function (why) {
    glyphtrek.failure = why;
    status.textContent = why;
    console.error("GlyphTrek: " + why);
  };
  window.Module = {
    canvas: document.getElementById("canvas"),
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    setStatus: (text) => { if (text && status.isConnected) status.textContent = text; },
  };
  if (!window.crossOriginIsolated) {
    const why = "this page must be served cross-origin isolated (scripts/web does)";
    glyphtrek.failure = why;
    status.textContent = "GlyphTrek: " + why;
  }
})();
