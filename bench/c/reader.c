/* The floor the interpreters are measured against, the least work that
 * their output needs: reads the whole file, gathers the text of each
 * log("...") line (line) or LOG "..."; (semicolon) in the buffer that holds
 * the file, and writes it at once. With "stdio" it writes each line through
 * stdio instead, as the floor of earlier reports did.
 * usage: reader line|semicolon FILE [stdio] */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char **argv) {
  int by_line = argc == 4 && strcmp(argv[3], "stdio") == 0;
  if (argc != 3 && !by_line) return 2;
  int line = strcmp(argv[1], "line") == 0;
  const char *open = line ? "log(\"" : "LOG \"", *close = line ? "\")" : "\";";
  FILE *f = fopen(argv[2], "rb");
  if (!f || fseek(f, 0, SEEK_END) != 0) return 1;
  long size = ftell(f);
  char *text = malloc((size_t)size + 1);
  rewind(f);
  if (!text || fread(text, 1, (size_t)size, f) != (size_t)size) return 1;
  text[size] = '\0';
  /* The output stays behind the search: each printed line is shorter than
   * the statement it comes from. */
  char *o = text;
  for (char *p = strstr(text, open), *end; p; p = strstr(end, open)) {
    p += 5;
    if (!(end = strstr(p, close))) break;
    if (by_line) {
      fwrite(p, 1, (size_t)(end - p), stdout);
      putchar('\n');
      continue;
    }
    memmove(o, p, (size_t)(end - p));
    o += end - p;
    *o++ = '\n';
  }
  for (char *w = text; w < o;) {
    ssize_t n = write(1, w, (size_t)(o - w));
    if (n < 0) return 1;
    w += n;
  }
  return 0;
}
