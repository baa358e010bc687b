/* The floor of the reports before the one-buffer reader (reader.c), kept so
 * that a report can show both ratios: the same work, but each line written
 * through stdio.
 * usage: stdio_reader line|semicolon FILE */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char **argv) {
  if (argc != 3) return 2;
  int line = strcmp(argv[1], "line") == 0;
  const char *open = line ? "log(\"" : "LOG \"", *close = line ? "\")" : "\";";
  FILE *f = fopen(argv[2], "rb");
  if (!f || fseek(f, 0, SEEK_END) != 0) return 1;
  long size = ftell(f);
  char *text = malloc((size_t)size + 1);
  rewind(f);
  if (!text || fread(text, 1, (size_t)size, f) != (size_t)size) return 1;
  text[size] = '\0';
  for (char *p = strstr(text, open), *end; p; p = strstr(end, open)) {
    p += 5;
    if (!(end = strstr(p, close))) break;
    fwrite(p, 1, (size_t)(end - p), stdout);
    putchar('\n');
  }
  return 0;
}
