// SPDX-License-Identifier: MIT
// Fine: the public header.
