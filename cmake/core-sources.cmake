# SPDX-License-Identifier: MIT
# The portable core, which every target builds the same way: the command
# line, log, scene, tracer, display logic and renderer.
set(LUMO16_CORE_SOURCES
  base/checked_alloc.cpp base/frame.cpp base/log.cpp base/progress.cpp
  scene/decimal.cpp scene/scene_model.cpp scene/scene_reader.cpp
  trace/camera.cpp trace/hit_search.cpp trace/index/index_box.cpp trace/index/index_build.cpp trace/index/index_sah.cpp trace/index/index_sah_avx.cpp trace/kernels/cpu_features.cpp trace/intersect.cpp trace/kernels/light_terms.cpp trace/lane_forms.cpp trace/list_batches.cpp trace/list_search.cpp trace/list_packets.cpp trace/sse2_forms.cpp trace/avx_forms.cpp trace/avx512_forms.cpp
  trace/index/point_walks.cpp trace/index/scene_index.cpp trace/object_runs.cpp trace/screen_tiles.cpp trace/light_cells.cpp trace/shade.cpp trace/wedges.cpp
  display/dither.cpp display/palette.cpp display/vga_driver.cpp
  render/progressive_render.cpp
  app/command_line.cpp app/key_loop.cpp app/program.cpp)
# Only on targets with worker threads.
set(LUMO16_THREADED_SOURCES render/trace_ahead.cpp)
# The emulated adapter, for the targets without a real one.
set(LUMO16_ADAPTER_SOURCES
  platform/vga/adapter.cpp platform/vga/adapter_seam.cpp platform/vga/bios_modes.cpp platform/vga/cpu_writes.cpp platform/vga/port_handlers.cpp
  platform/vga/scanout.cpp)
