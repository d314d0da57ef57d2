# Writes the physics kit's entry stubs (cmake -DNM=<nm> -DKIT=<libzorva_physx.so> -DOUT=<file.cpp> -P this):
# for every function the kit's library exports in namespace physx, a function of the same name in the engine that
# jumps through a slot. An empty slot sends the call to ZorvaPhysicsKitResolve, which opens the library, fills
# every slot and answers the address (Platform/PhysX/Loader/PhysicsKitLibrary.cpp). The file is rewritten only
# when the list changes, so a kit change that adds no function rebuilds nothing of the engine.
#
# x86-64 System V: the arguments are in rdi, rsi, rdx, rcx, r8, r9, xmm0-7 (al counts vector registers of a
# variadic call) and on the stack, which the stubs never touch; r11 is free at a call, r10 too outside nested
# functions. The resolving path saves every argument register around the call and jumps with the stack as
# the caller left it.

execute_process(COMMAND ${NM} -D --defined-only --format=posix ${KIT}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} could not read ${KIT}")
endif()
string(REPLACE "\n" ";" lines "${symbols}")
set(names "")
foreach(line IN LISTS lines)
  # Only functions of the kit's own code: its inline functions and templates are weak (W) and compiled into
  # every program that calls them, data cannot go through a stub and no program reaches the kit's data.
  if(line MATCHES "^(_ZNK?5physx[^ ]*) T ")
    list(APPEND names ${CMAKE_MATCH_1})
  endif()
endforeach()
list(SORT names)
list(LENGTH names count)
if(count EQUAL 0)
  message(FATAL_ERROR "${KIT} exports no function of the kit")
endif()

set(text "// Written by cmake/PhysicsKitEntries.cmake from the kit library's exported functions.\n")
string(APPEND text "extern \"C\"\n{\n")
string(APPEND text "__attribute__((visibility(\"hidden\"))) void* zorva_physx_slots[${count}];\n")
string(APPEND text "__attribute__((visibility(\"hidden\"))) extern const unsigned zorva_physx_count = ${count};\n")
# One string of the names, each ended by its 0, so that the table needs no relocation at start.
string(APPEND text "__attribute__((visibility(\"hidden\"))) extern const char zorva_physx_names[] =\n")
foreach(name IN LISTS names)
  string(APPEND text "    \"${name}\\0\"\n")
endforeach()
string(APPEND text "    ;\n}\n\n")

string(APPEND text "asm(R\"(\n    .pushsection .text\n")
string(APPEND text [=[
    .p2align 4
    .type zorva_physx_resolve_entry, @function
zorva_physx_resolve_entry:
    .cfi_startproc
    pushq %rbp
    .cfi_def_cfa_offset 16
    .cfi_offset %rbp, -16
    movq %rsp, %rbp
    .cfi_def_cfa_register %rbp
    subq $192, %rsp
    movq %rdi, 0(%rsp)
    movq %rsi, 8(%rsp)
    movq %rdx, 16(%rsp)
    movq %rcx, 24(%rsp)
    movq %r8, 32(%rsp)
    movq %r9, 40(%rsp)
    movq %rax, 48(%rsp)
    movq %r10, 56(%rsp)
    movdqu %xmm0, 64(%rsp)
    movdqu %xmm1, 80(%rsp)
    movdqu %xmm2, 96(%rsp)
    movdqu %xmm3, 112(%rsp)
    movdqu %xmm4, 128(%rsp)
    movdqu %xmm5, 144(%rsp)
    movdqu %xmm6, 160(%rsp)
    movdqu %xmm7, 176(%rsp)
    movl %r11d, %edi
    call ZorvaPhysicsKitResolve
    movq %rax, %r11
    movq 0(%rsp), %rdi
    movq 8(%rsp), %rsi
    movq 16(%rsp), %rdx
    movq 24(%rsp), %rcx
    movq 32(%rsp), %r8
    movq 40(%rsp), %r9
    movq 48(%rsp), %rax
    movq 56(%rsp), %r10
    movdqu 64(%rsp), %xmm0
    movdqu 80(%rsp), %xmm1
    movdqu 96(%rsp), %xmm2
    movdqu 112(%rsp), %xmm3
    movdqu 128(%rsp), %xmm4
    movdqu 144(%rsp), %xmm5
    movdqu 160(%rsp), %xmm6
    movdqu 176(%rsp), %xmm7
    leave
    .cfi_def_cfa %rsp, 8
    jmp *%r11
    .cfi_endproc
    .size zorva_physx_resolve_entry, .-zorva_physx_resolve_entry
]=])
set(index 0)
foreach(name IN LISTS names)
  math(EXPR offset "${index} * 8")
  string(APPEND text "
    .p2align 4
    .globl ${name}
    .type ${name}, @function
${name}:
    movq zorva_physx_slots+${offset}(%rip), %r11
    testq %r11, %r11
    jz 1f
    jmp *%r11
1:  movl $${index}, %r11d
    jmp zorva_physx_resolve_entry
    .size ${name}, .-${name}
")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND text "    .popsection\n)\");\n")

file(WRITE ${OUT}.new "${text}")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
