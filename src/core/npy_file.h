// numpy's own file formats, written without numpy: .npy (one array) and .npz (a zip of .npy files),
// for the tables and matrices the program hands to numpy users.
//
// .npy, version 1.0: the magic "\x93NUMPY", the version bytes 1 and 0, the header's length (16
// bits, little-endian), and the header, a Python dict literal such as
//   {'descr': '<f8', 'fortran_order': False, 'shape': (512, 3), }
// padded with spaces and ended with "\n" so that the data starts at a multiple of 64 bytes; then
// the values in C order (the last index fastest), little-endian.
//
// .npz: a zip archive whose members are .npy files, stored without compression (method 0), each
// with its CRC-32 (zlib's crc32), local headers, a central directory and its end record; numpy.load
// reads it as a mapping from the member names without ".npy".
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The header of a .npy file of C order: descr is numpy's type string ("<f4", "<f8"), shape the
// array's dimensions, outermost first.
std::string NpyHeader(const std::string& descr, const std::vector<int64_t>& shape);

// Appends value to bytes, little-endian, in its 4 or 8 bytes.
void AppendLittleEndian(std::string& bytes, float value);
void AppendLittleEndian(std::string& bytes, double value);

// A whole .npy file of float64 values in C order with the given shape (the product of shape equals
// values.size()).
std::string NpyFloat64(const std::vector<double>& values, const std::vector<int64_t>& shape);

// A zip archive of the members (name, bytes), in order, stored without compression. Each member
// below 4 GiB; no more than 65535 members.
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& members);
