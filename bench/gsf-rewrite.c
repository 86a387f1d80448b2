/* Benchmark peer, never part of the product: rewrites a compound document with libgsf, copying
 * its MSOle reader's tree into its MSOle writer (storages, streams, class ids), then flushes the
 * result to disk, so that it can be timed beside kelvamor-compact and cp + sync.
 * Build: cc -O2 gsf-rewrite.c $(pkg-config --cflags --libs libgsf-1) -o gsf-rewrite
 * Usage: gsf-rewrite IN OUT */
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

static int copy_tree(GsfInfile *in, GsfOutfile *out)
{
    guint8 clsid[16];
    if (gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(in), clsid))
        gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(out), clsid);
    int count = gsf_infile_num_children(in);
    for (int i = 0; i < count; i++) {
        GsfInput *child = gsf_infile_child_by_index(in, i);
        const char *name = gsf_infile_name_by_index(in, i);
        if (!child)
            return -1;
        gboolean storage = GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0;
        GsfOutput *target = gsf_outfile_new_child(out, name, storage);
        int failed = 0;
        if (storage)
            failed = copy_tree(GSF_INFILE(child), GSF_OUTFILE(target));
        else
            failed = !gsf_input_copy(child, target);
        gsf_output_close(target);
        g_object_unref(target);
        g_object_unref(child);
        if (failed)
            return -1;
    }
    return 0;
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s IN OUT\n", argv[0]);
        return 2;
    }
    GError *error = NULL;
    gsf_init();
    GsfInput *input = gsf_input_stdio_new(argv[1], &error);
    GsfInfile *in = input ? gsf_infile_msole_new(input, &error) : NULL;
    if (!in) {
        fprintf(stderr, "gsf-rewrite: %s: %s\n", argv[1], error ? error->message : "cannot read");
        return 1;
    }
    GsfOutput *output = gsf_output_stdio_new(argv[2], &error);
    GsfOutfile *out = output ? gsf_outfile_msole_new(output) : NULL;
    if (!out) {
        fprintf(stderr, "gsf-rewrite: %s: %s\n", argv[2], error ? error->message : "cannot write");
        return 1;
    }
    int failed = copy_tree(in, out);
    gsf_output_close(GSF_OUTPUT(out));
    g_object_unref(out);
    g_object_unref(output);
    g_object_unref(in);
    g_object_unref(input);
    gsf_shutdown();
    /* The same flush the other contenders pay: the new file's data on disk. */
    int fd = open(argv[2], O_RDONLY);
    if (fd < 0 || fsync(fd) != 0) {
        perror("gsf-rewrite: flush");
        return 1;
    }
    close(fd);
    return failed ? 1 : 0;
}
