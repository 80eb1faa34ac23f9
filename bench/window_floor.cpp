// window_floor: the least a windowed start can cost on this machine. It opens a window with a
// GL context as the game asks for one (SDL2, OpenGL 3.3 core, double-buffered, no depth), clears
// it, presents it once and exits: no data, no shaders, no textures. startup_bench runs it beside
// the game; the game's first frame cannot come sooner than this one's.
//
// Like the game, it appends "WALL_NS CPU_NS" (CLOCK_MONOTONIC, process CPU time) to the file
// named by $FOURCORNERS_FRAME_LOG when the frame has been presented. Exits 1 when no window or
// context can be had.
#include <SDL.h>
#include <epoxy/gl.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

int main(int, char**) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "window_floor: cannot start SDL video: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_Window* window =
      SDL_CreateWindow("window_floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                       SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    std::fprintf(stderr, "window_floor: cannot open a window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    std::fprintf(stderr, "window_floor: cannot make a GL context: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetSwapInterval(0);
  glClearColor(0.2f, 0.3f, 0.4f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  SDL_GL_SwapWindow(window);
  if (const char* log = std::getenv("FOURCORNERS_FRAME_LOG"); log && *log) {
    if (std::FILE* f = std::fopen(log, "w")) {
      timespec wall{}, cpu{};
      clock_gettime(CLOCK_MONOTONIC, &wall);
      clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
      std::fprintf(f, "%lld %lld\n", wall.tv_sec * 1000000000LL + wall.tv_nsec,
                   cpu.tv_sec * 1000000000LL + cpu.tv_nsec);
      std::fclose(f);
    }
  }
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
