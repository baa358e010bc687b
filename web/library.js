// The page's side of the programs' imports (common/web_console.cpp and
// line-interpreter/Lexer/libs/html_canvas.cpp), linked into each program.
// `Module.webConsole` and `Module.webCanvas` come from the worker
// (worker.js). The two that wait for the user suspend the program: through
// Asyncify in a build with ASYNCIFY; otherwise they give a promise, and the
// worker makes them suspending imports (JSPI).
mergeInto(LibraryManager.library, {
  page_write_output: function(data, size) {
    Module.webConsole.write(HEAPU8.slice(data, data + size));
  },

  // Bytes of the lines typed so far, -1 when there are none yet.
  page_take_input: function(data, size) {
    const bytes = Module.webConsole.take(size);
    if (bytes === null) {
      return -1;
    }
    HEAPU8.set(bytes, data);
    return bytes.length;
  },

  page_wait_for_input: function() {
#if ASYNCIFY
    return Asyncify.handleAsync(() => Module.webConsole.wait());
#else
    return Module.webConsole.wait();
#endif
  },

  page_show_canvas: function(width, height, title, lines, count) {
    const show = () => Module.webCanvas.show(width, height, UTF8ToString(title),
      HEAP32.slice(lines >> 2, (lines >> 2) + 4 * count));
#if ASYNCIFY
    return Asyncify.handleAsync(show);
#else
    return show();
#endif
  },
});
