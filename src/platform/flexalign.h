#pragma once
// The alignments of a grid cell's text (vt::FlexGrid, flexgridmodel.h), for
// the logic that lays out a grid's columns without drawing it.

namespace vt {

// Alignment of a cell's text (cells, columns).
inline constexpr int flexAlignLeftTop = 0;
inline constexpr int flexAlignLeftCenter = 1;
inline constexpr int flexAlignLeftBottom = 2;
inline constexpr int flexAlignCenterTop = 3;
inline constexpr int flexAlignCenterCenter = 4;
inline constexpr int flexAlignCenterBottom = 5;
inline constexpr int flexAlignRightTop = 6;
inline constexpr int flexAlignRightCenter = 7;
inline constexpr int flexAlignRightBottom = 8;
inline constexpr int flexAlignGeneral = 9;  // text left, numbers right (vertically centred)

}  // namespace vt
