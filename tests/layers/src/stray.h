// SPDX-License-Identifier: MIT
// Fault: a file in no layer.
